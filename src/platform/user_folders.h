// The user's folders as the environment names them: the home folder (HOME)
// and the folder where a program keeps state between runs (XDG_STATE_HOME,
// else ~/.local/state). Pure functions of the environment's NAME=value
// entries; only absolute folders count, so a stray relative value never
// makes files in whatever the current folder happens to be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rtaf {

using Environment = std::vector<std::string>;

// The value of the first entry named `name`, when there is one.
std::optional<std::string> environmentValue(const Environment& environment,
                                            const std::string& name);

std::optional<std::filesystem::path> homeFolder(const Environment& environment);

// The reader's own state folder: $XDG_STATE_HOME/rtaf, else
// $HOME/.local/state/rtaf; nothing when neither is usable.
std::optional<std::filesystem::path> readerStateFolder(const Environment& environment);

// A file name as the reader typed it, with a leading "~" or "~/" taken as the
// home folder; "~name" and a name without a home folder stay as typed.
std::filesystem::path expandHome(const std::string& typed, const Environment& environment);

}  // namespace rtaf
