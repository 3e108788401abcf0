// Fuzzes the title file and the help and information texts: the input
// becomes all three. The reader shows the title screen, then pages through
// the help and the information viewers.
//
// Every title row must show the start of its own title line, cut at the
// screen's edge (the blinking star may blank a cell); a line never runs on
// into the next row. In the viewers the frame must stay whole and each text
// row must show one line of the text cut to the frame's width. Closing a
// viewer gives back exactly the rows it covered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "book_builder.h"
#include "fuzz_reader.h"
#include "platform/key_codes.h"
#include "ui/output.h"

namespace rtaf::fuzz {
namespace {

constexpr std::uint8_t kStar = 15;
// The viewer's frame and text area.
constexpr int kBoxHeight = 15;
constexpr int kBoxWidth = 32;
constexpr int kTextRow = 8;
constexpr int kTextColumn = 26;
constexpr std::size_t kTextWidth = 29;
constexpr int kTextRows = 10;

// The lines of a text file as the title screen and the viewers read them: a
// CR ends a line and takes a line feed right after it along; other line feeds
// are dropped; bytes after the last CR make a last line.
std::vector<std::string> textLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
            pending = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        if (c != '\n') line.push_back(c);
        pending = true;
    }
    if (pending) lines.push_back(line);
    return lines;
}

// Row r shows title line r - 1 when more of the file follows that line (the
// last line is never shown), at most 25 of them; "Any key... " stands on
// row 24 from column 5.
void checkTitle(const ReaderRun& run, const std::string& title) {
    const std::vector<std::string> lines = textLines(title);
    for (int r = 1; r <= TextScreen::kRows; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        std::string expected = k + 1 < lines.size() ? lines[k].substr(0, 80) : std::string();
        expected.resize(80, ' ');
        const std::string row = run.vm.row(r);
        for (std::size_t c = 0; c < 80; ++c) {
            if (r == 24 && c >= 4 && c < 15) continue;
            const auto shown = static_cast<std::uint8_t>(row[c]);
            if (row[c] != expected[c] && shown != ' ' && shown != kStar) {
                fail("title row " + std::to_string(r) + ", column " + std::to_string(c + 1) +
                         " shows byte " + std::to_string(shown) + " instead of " +
                         std::to_string(static_cast<std::uint8_t>(expected[c])),
                     &run.vm);
            }
        }
    }
}

void checkViewer(const ReaderRun& run, const std::unordered_set<std::string>& rows) {
    const auto [top, left] = boxPlacement(kBoxHeight, kBoxWidth);
    const int right = left + kBoxWidth - 1;
    const int bottom = top + kBoxHeight + 1;
    auto cell = [&](int r, int c) {
        return static_cast<std::uint8_t>(run.vm.row(r)[static_cast<std::size_t>(c - 1)]);
    };
    bool whole = cell(top, left) == 201 && cell(top, right) == 187 && cell(bottom, left) == 200 &&
                 cell(bottom, right) == 188;
    for (int c = left + 1; c < right; ++c)
        whole = whole && cell(top, c) == 205 && cell(bottom, c) == 205;
    for (int r = top + 1; r < bottom; ++r)
        whole = whole && cell(r, left) == 186 && cell(r, right) == 186;
    if (!whole) fail("the viewer's frame is broken", &run.vm);
    for (int r = kTextRow; r < kTextRow + kTextRows; ++r) {
        const std::string row = run.vm.row(r).substr(kTextColumn - 1, kTextWidth);
        if (!rows.count(row))
            fail("viewer row " + std::to_string(r) + " shows no line of the text: \"" + row + "\"",
                 &run.vm);
    }
}

}  // namespace
}  // namespace rtaf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rtaf;
    using namespace rtaf::fuzz;
    static const bool once = [] {
        writeFile("taftxt.dat", testing::buildBook(testing::pagesOnly(3)).bytes);
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"taftitle.ovl", "tafhelp.txt", "tafinfo.txt"}) writeFile(name, text);
    writeFile("TAFINI.DAT", "");

    std::unordered_set<std::string> viewerRows;
    for (std::string line : textLines(text)) {
        line.resize(kTextWidth, ' ');
        viewerRows.insert(line);
    }
    for (std::string line : {std::string(), std::string("  tafhelp.txt is empty."),
                             std::string("  tafinfo.txt is empty.")}) {
        line.resize(kTextWidth, ' ');
        viewerRows.insert(line);
    }

    // Keys, and which of them leave a viewer open.
    std::vector<ScriptKey> keys = {key('x'), extendedKey(scan::kF1)};
    std::vector<bool> inViewer = {false, true};
    auto add = [&](ScriptKey k, bool open) {
        keys.push_back(k);
        inViewer.push_back(open);
    };
    for (int i = 0; i < 12; ++i) add(extendedKey(scan::kPgDn), true);
    for (const std::uint8_t scanCode :
         {scan::kUp, scan::kUp, scan::kPgUp, scan::kDown, scan::kDown})
        add(extendedKey(scanCode), true);
    add(key(' '), true);
    add(key(chr::kEsc), false);
    add(extendedKey(scan::kF6), true);
    for (int i = 0; i < 11; ++i) add(extendedKey(scan::kPgDn), true);
    add(extendedKey(scan::kF6), false);
    add(extendedKey(scan::kAltX, false, shift::kAlt), false);

    ReaderRun run;
    std::vector<std::string> beforeViewer;
    const auto end = run.run("Fuzz", keys, [&](std::size_t handled) {
        if (handled == 0) checkTitle(run, text);
        if (handled == 0 || handled > keys.size()) return;
        const auto k = handled - 1;
        if (inViewer[k]) checkViewer(run, viewerRows);
        // The rows under a viewer come back when it closes.
        std::vector<std::string> rows;
        for (int r = 2; r <= 25; ++r) rows.push_back(run.vm.row(r));
        if (!inViewer[k] && k + 1 < keys.size() && inViewer[k + 1]) beforeViewer = rows;
        if (!inViewer[k] && k > 0 && inViewer[k - 1] && rows != beforeViewer)
            fail("closing the viewer did not give back the rows it covered", &run.vm);
    });
    if (!end) fail("Alt+X did not end the run", &run.vm);
    return 0;
}
