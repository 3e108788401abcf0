/*
 * Finds folders in a list of NAME=value entries. The first entry with the name wins, and a value
 * counts only when it starts with '/'. The state folder prefers XDG_STATE_HOME and falls back to
 * HOME/.local/state, and either one gets rtaf appended.
 */
#include "platform/user_folders.h"

namespace rtaf {

namespace {

std::optional<std::filesystem::path> absoluteFolder(const Environment& environment,
                                                    const std::string& name) {
    const auto value = environmentValue(environment, name);
    // A value that is unset, empty or relative gives nothing, so the caller moves on to its
    // fallback.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

}  // namespace

std::optional<std::string> environmentValue(const Environment& environment,
                                            const std::string& name) {
    for (const std::string& entry : environment) {
        // The '=' test right after the name keeps "HOMEY=/y" from matching HOME, and the size test
        // makes that index valid.
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            entry.compare(0, name.size(), name) == 0)
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> homeFolder(const Environment& environment) {
    return absoluteFolder(environment, "HOME");
}

std::optional<std::filesystem::path> readerStateFolder(const Environment& environment) {
    if (const auto state = absoluteFolder(environment, "XDG_STATE_HOME")) return *state / "rtaf";
    if (const auto home = homeFolder(environment)) return *home / ".local" / "state" / "rtaf";
    return std::nullopt;
}

std::filesystem::path expandHome(const std::string& typed, const Environment& environment) {
    if (typed != "~" && typed.rfind("~/", 0) != 0) return typed;
    const auto home = homeFolder(environment);
    if (!home) return typed;
    // "~" and "~/" both give the home folder itself; "~/notes.txt" drops its first two bytes and
    // appends notes.txt.
    return typed.size() <= 2 ? *home : *home / typed.substr(2);
}

}  // namespace rtaf
