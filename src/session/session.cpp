#include "session/session.h"

#include "session/chapter_table.h"

namespace rtaf {

Session::Session(Machine& m, std::filesystem::path folder, std::filesystem::path work)
    : machine(m), screen(m.screen()), dataFolder(std::move(folder)), workFolder(std::move(work)) {
    if (workFolder.empty()) workFolder = dataFolder;
}

double Session::randomFraction() {
    return static_cast<double>(random()) / 4294967296.0;  // 32-bit draw, never 1
}

std::filesystem::path Session::dataFile(const std::string& name) const {
    return findDataFile(dataFolder, name);
}

void Session::closeAllFiles() {
    bookFile.close();
    bookmarkFile.close();
}

void initialiseSession(Session& s) {
    static_cast<SessionState&>(s) = SessionState{};
    const auto store = compiledStore();
    std::size_t next = 0;
    for (auto& row : s.chapterTable) row.title = std::string(store[next++]);
    for (auto& row : s.chapterTable) row.numberText = std::string(store[next++]);
    for (auto& row : s.chapterTable) row.startPage = std::string(store[next++]);
    s.lineIndex.fill(0);
    s.viewerLines.assign(2, std::string());
    s.savedRows.assign(25, std::string());
    s.commandWords.fill(std::string());
    // Function keys carry no expansion text: they reach the reader as extended keys.
    s.random.seed(static_cast<std::uint32_t>(s.machine.timeOfDay()));
}

}  // namespace rtaf
