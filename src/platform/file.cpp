#include "platform/file.h"

#include <cctype>
#include <system_error>

namespace rtaf {

namespace {
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
}  // namespace

std::filesystem::path findDataFile(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto exact = folder / name;
    if (std::filesystem::exists(exact, ec)) return exact;
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (sameIgnoringCase(candidate, name)) {
            // Prefer a stable choice when several spellings exist.
            if (found.empty() || candidate < found.filename().string()) found = entry.path();
        }
    }
    return found.empty() ? exact : found;
}

}  // namespace rtaf
