// One run of the reader, made by main() and composed of named parts: the
// event traps, the display, the book, the reading view, the reader's record,
// the last phrase found and the main loop's state, with the machine it runs
// on and the folders it works in. Lower layers take only the part they need
// (a Display&, a Book&, the EventTraps&); the reading view, the dialogs and
// the application take the Session. There is no other state: a test can make
// as many sessions as it likes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "book/book.h"
#include "events/event_traps.h"
#include "platform/machine.h"
#include "session/last_found.h"
#include "session/loop_state.h"
#include "session/reader_record.h"
#include "session/reading_view.h"
#include "ui/display.h"

namespace rtaf {

class Session {
public:
    Session(Machine& machine, std::filesystem::path dataFolder, std::filesystem::path workFolder = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Machine& machine;
    EventTraps traps;
    Display display;
    Book book;
    ReadingView view;
    ReaderRecord record;
    LastFound lastFound;
    LoopState loop;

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

    // Path of a data file in the data folder, matched whatever its case.
    std::filesystem::path dataFile(const std::string& name) const;
    // Closes every file the session holds.
    void closeAllFiles();
};

// Gives every part its start values: the chapter table from the compiled-in
// store, the random numbers seeded from the time of day, no keys, slots or
// timer. The book file stays open.
void initialiseSession(Session& s);

// Where the bookmark file is: beside the book when the data folder may be
// written, else in the reader's state folder (platform/user_folders.h), whose
// folders the first save makes. Empty when there is no state folder either.
std::filesystem::path bookmarkFilePath(const Session& s);

}  // namespace rtaf
