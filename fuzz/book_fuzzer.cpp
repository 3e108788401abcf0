// Fuzzes the book file. The input becomes text of taftxt.dat behind a fixed
// front matter, and the reader pages through it forwards and back, hides and
// shows the legend, and opens the contents, references and index screens.
//
// The first input byte chooses where the rest goes and how often it is
// repeated (so that a short input can make a line longer than a block):
//   bits 0-1  0: right at the start of the text; 1: across the border of the
//             first block; 2: also over the table of contents; 3: also at the
//             references and the index, far into a large file
//   bits 2-4  repeat the rest 1, 2, 4 ... 128 times
//
// After every key that leaves the reading view on the screen, each row of the
// text window must show one line of the book as the reader shows it: the
// bytes 32-126 of the line, cut at the window's edge. A line wrapped into the
// next row, or a row garbled in any other way, matches no line. The same
// holds for the section screens with their own rendering. A chapter mark must
// only ever name a row of the chapter table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/data_files.h"
#include "book_builder.h"
#include "bookmarks/bookmark_file.h"
#include "fuzz_reader.h"
#include "platform/key_codes.h"

namespace rtaf::fuzz {
namespace {

constexpr std::size_t kTextStart = 19080;
constexpr std::size_t kFirstBlockEnd = kTextStart + 20000;
constexpr std::size_t kContents = 2158;
constexpr std::size_t kReferences = 468853;
constexpr std::size_t kIndex = 493504;

enum class View { Other, Reading, Section };

// Ordinary lines up to offset upTo + 1, when the book is not that long yet.
void fillLines(std::string& book, std::size_t upTo) {
    if (book.size() >= upTo) return;
    int n = 0;
    while (book.size() + 40 < upTo)
        book += "Filler line " + std::to_string(++n) + " of the fuzzed book.\r\n";
    book.append(upTo - book.size(), '.');
}

void overwrite(std::string& book, std::size_t at, const std::string& bytes) {
    if (book.size() < at + bytes.size()) book.resize(at + bytes.size(), '.');
    book.replace(at, bytes.size(), bytes);
}

std::string makeBook(const std::uint8_t* data, std::size_t size) {
    static const std::string front = testing::buildBook(testing::pagesOnly(0)).bytes;
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    std::string payload;
    const std::string once(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                           size > 0 ? size - 1 : 0);
    for (int i = 0; i < (1 << ((choice >> 2) & 7)); ++i) payload += once;

    std::string book = front;
    switch (choice & 3) {
        case 0:
            book += payload;
            break;
        case 1:
            fillLines(book, kFirstBlockEnd - 1 - 40);
            book += payload;
            break;
        case 2:
            overwrite(book, kContents - 1, payload.substr(0, kTextStart - kContents - 1));
            book += payload;
            break;
        default:
            book += payload;
            fillLines(book, kReferences - 1);
            book += payload;
            fillLines(book, kIndex - 1);
            book += payload;
            break;
    }
    return book;
}

std::vector<std::pair<ScriptKey, View>> script() {
    std::vector<std::pair<ScriptKey, View>> keys;
    auto reading = [&](std::uint8_t scanCode, int times = 1) {
        for (int i = 0; i < times; ++i) keys.push_back({extendedKey(scanCode), View::Reading});
    };
    auto section = [&](std::uint8_t scanCode, int times = 1) {
        for (int i = 0; i < times; ++i) keys.push_back({extendedKey(scanCode), View::Section});
    };
    auto other = [&](ScriptKey k) { keys.push_back({k, View::Other}); };

    keys.push_back({key('x'), View::Reading});  // leaves the title screen
    reading(scan::kPgDn, 3);
    reading(scan::kDown, 5);
    reading(scan::kUp, 3);
    reading(scan::kPgUp, 2);
    reading(scan::kEnd, 2);
    reading(scan::kHome, 2);
    reading(scan::kPgDn, 30);
    keys.push_back({key(' '), View::Reading});
    keys.push_back({key(chr::kEnter), View::Reading});
    reading(scan::kPgUp, 34);
    keys.push_back({extendedKey(scan::kAltM, false, shift::kAlt), View::Other});
    reading(scan::kPgDn, 2);
    reading(scan::kPgUp, 1);
    reading(scan::kUp, 2);
    keys.push_back({extendedKey(scan::kAltM, false, shift::kAlt), View::Other});
    reading(scan::kPgDn, 1);
    section(scan::kF3);
    section(scan::kPgDn, 2);
    section(scan::kDown);
    other(key(chr::kEsc));
    section(scan::kF4);
    section(scan::kPgDn);
    other(extendedKey(scan::kF4));
    section(scan::kF5);
    section(scan::kPgDn);
    other(key(chr::kEsc));
    other(extendedKey(scan::kF1));
    other(extendedKey(scan::kPgDn));
    other(key(chr::kEsc));
    other(key(chr::kEsc));  // the quit question
    other(key('y'));
    return keys;
}

}  // namespace
}  // namespace rtaf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rtaf;
    using namespace rtaf::fuzz;
    static const bool once = [] {
        writeFile("taftitle.ovl", "  THE AMBER FOLIO\r\n  fuzzed\r\n\r\n");
        writeFile("tafhelp.txt", "help\r\n");
        writeFile("tafinfo.txt", "info\r\n");
        return true;
    }();
    (void)once;
    const std::string book = makeBook(data, size);
    writeFile("taftxt.dat", book);
    writeFile(kBookmarkFileName, "");
    const BookLines lines = bookLines(book);
    const auto keys = script();
    std::vector<ScriptKey> strokes;
    for (const auto& k : keys) strokes.push_back(k.first);

    ReaderRun run;
    LineSet rowsBefore;
    const auto end = run.run("Fuzz", strokes, [&](std::size_t handled) {
        const Session& s = run.session;
        if (s.view.chapterNumber < 0 || s.view.chapterNumber > 24)
            fail("chapterNumber " + std::to_string(s.view.chapterNumber) +
                     " names no row of the chapter table",
                 &run.vm);
        if (handled == 0 || handled > keys.size()) return;
        const View view = keys[handled - 1].second;
        if (view == View::Reading) checkTextWindow(run, lines.reading, "reading view");
        // A section screen scrolls its lines in from the bottom: when its
        // stretch runs out, rows above still show what was there before.
        if (view == View::Section)
            checkTextWindow(run, lines.section, "section screen", &rowsBefore);
        rowsBefore.clear();
        for (int r = 1; r <= TextScreen::kRows; ++r) rowsBefore.insert(rstrip(run.vm.row(r)));
    });
    if (!end) fail("the quit question did not end the run", &run.vm);
    if (readFile("taftxt.dat") != book) fail("the book file changed");
    return 0;
}
