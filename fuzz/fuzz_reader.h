// Support shared by the file fuzzers: a scratch folder for the process, a run
// of the whole reader on the virtual machine with a fixed key script, and a
// look at the state after every key.
//
// A broken rule is reported on standard error and ends the process with
// abort(), which libFuzzer takes for a crash and keeps the input that caused it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "session/session.h"

namespace rtaf::fuzz {

// A folder of this process's own, made on first use and removed at its end.
const std::filesystem::path& scratchFolder();
void writeFile(const std::string& name, std::string_view bytes);
std::string readFile(const std::string& name);

[[noreturn]] void fail(const std::string& what, const VirtualMachine* vm = nullptr);

// One key of a script, with the pause after it and whether the reading view
// is all there is on the screen once the key has been handled.
struct ScriptKey {
    KeyStroke stroke;
    bool readingView = false;
};

ScriptKey key(std::uint8_t ch, bool readingView = false);
ScriptKey extendedKey(std::uint8_t scanCode, bool readingView = false, std::uint8_t shiftState = 0);

// The whole reader on the scratch folder. check(index) runs before key
// `index` (0-based) is handed over, that is after key index - 1 has been
// handled as far as the program goes before it reads again, and once more
// with index = keys.size() when the run is over. The generic rules of
// tests/reader_invariants.h are checked at the same points.
struct ReaderRun {
    VirtualMachine vm;
    Session session{vm, scratchFolder()};
    // Off when the bookmark file was given with a damaged tail.
    bool wholeBookmarkRecords = true;

    std::optional<ProgramEnd> run(const std::string& commandTail,
                                  const std::vector<ScriptKey>& keys,
                                  const std::function<void(std::size_t)>& check);
};

std::string rstrip(std::string text);

// Every line of a book file as the screens show it: split at CR, the reading
// view keeping bytes 32-126, the section screens bytes 32-125, both cut at
// the 80th character and without trailing blanks. A section screen's stretch
// starts with the tail of a line, which is among its lines too, and an empty
// row is always allowed (a short book does not fill the window).
using LineSet = std::unordered_set<std::string>;
struct BookLines {
    LineSet reading;
    LineSet section;
};
BookLines bookLines(const std::string& book);

// Fails unless every row of the text window shows one of `lines` (or of `more`).
void checkTextWindow(const ReaderRun& run, const LineSet& lines, const std::string& view,
                     const LineSet* more = nullptr);

}  // namespace rtaf::fuzz
