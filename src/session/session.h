// One run of the reader: the session record, the tables and arrays, the event
// traps and the command keys, the files held for the whole run, and the
// machine it runs on. main() makes one; every operation takes it by reference.
// There is no other state: a test can make as many sessions as it likes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/machine.h"
#include "session/event_traps.h"
#include "session/session_state.h"

namespace rtaf {

// An entry of the main loop's command-key table: a key in the PC form and the
// operation it runs, with the number fixed in the entry.
struct CommandKey {
    std::string key;
    void (*action)(Session&, int) = nullptr;
    int argument = 0;
};

class Session : public SessionState {
public:
    Session(Machine& machine, std::filesystem::path dataFolder, std::filesystem::path workFolder = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Machine& machine;
    TextScreen& screen;
    // Where the data files are looked for and, when it may be written, the
    // bookmark file is kept.
    std::filesystem::path dataFolder;
    // Where a relative file name the reader types is taken from: the
    // program's current folder (main passes "."), which need not be the data
    // folder; the data folder when none is given.
    std::filesystem::path workFolder;
    // Whether the data folder may be written; asked of the file system when
    // not set. Tests set it, as permissions do not bind a test run as root.
    std::optional<bool> dataFolderWritable;

    std::array<ChapterRow, kChapterRows> chapterTable{};
    std::array<std::int32_t, kLineIndexBound + 1> lineIndex{};
    std::vector<std::string> viewerLines;
    std::vector<std::string> savedRows;
    std::array<std::string, 5> commandWords{};  // 1..4 used

    EventTraps traps;
    std::vector<CommandKey> commandKeys;
    std::mt19937 random;

    File bookFile;  // open from the opening sequence to the end of the run
    File bookmarkFile;  // left open by the bookmark save until the end

    // A fresh value uniform in [0, 1).
    double randomFraction();
    // Path of a data file in the data folder, matched whatever its case.
    std::filesystem::path dataFile(const std::string& name) const;
    // Closes every file the session holds.
    void closeAllFiles();
};

// Fills the session record with its start values, the chapter table from the
// compiled-in store, the arrays, and seeds the random numbers from the time of day.
void initialiseSession(Session& s);

}  // namespace rtaf
