/*
 * Builds a Session on its machine and folders, resets every part between runs, and places the
 * bookmark file according to whether the data folder may be written.
 */
#include "session/session.h"

#include <unistd.h>

#include "book/data_files.h"
#include "platform/user_folders.h"

namespace rtaf {

Session::Session(Machine& m, std::filesystem::path folder, std::filesystem::path work)
    : machine(m), traps(m), display(m, traps), dataFolder(std::move(folder)), workFolder(std::move(work)) {
    if (workFolder.empty()) workFolder = dataFolder;
}

std::filesystem::path Session::dataFile(const std::string& name) const {
    return findDataFile(dataFolder, name);
}

void Session::closeAllFiles() { book.file.close(); }

void initialiseSession(Session& s) {
    s.traps.reset();
    s.display.reset();
    s.book.reset();
    // The view, record, last find and loop are replaced by default-built values, so their member
    // initialisers are their start state.
    s.view = ReadingView{};
    s.record = ReaderRecord{};
    s.lastFound = LastFound{};
    s.loop = LoopState{};
}

std::filesystem::path bookmarkFilePath(const Session& s) {
    // A set dataFolderWritable overrides the file system, but value_or still evaluates its
    // argument, so access() is called either way.
    const bool writable = s.dataFolderWritable.value_or(::access(s.dataFolder.c_str(), W_OK) == 0);
    if (writable) return s.dataFile(kBookmarkFileName);
    const auto folder = readerStateFolder(s.machine.environment());
    return folder ? *folder / kBookmarkFileName : std::filesystem::path();
}

}  // namespace rtaf
