/*
 * Checks the positioned writers against exact screen cells, attributes, cursor position and
 * window. Rows are filled beforehand with a marker in kOther, a colour none of the routines sets,
 * so each test sees which cells a routine rewrote and which it left alone. The header and status
 * cases run in both schemes, the page field also with the legend hidden. Each case then checks
 * that the window, the cursor and the normal colours are back.
 */
#include "ui/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "ui/colours.h"
#include "ui/display.h"

namespace rtaf {
namespace {

// Attribute bytes of the two schemes.
struct SchemeAttrs {
    bool mono;
    std::uint8_t normal, bar, field, shadow;
};
// Each byte is the pair's background times 16 plus its foreground: colour normal {0,3} is 0x30,
// bar {15,1} is 0x1F, field {1,7} is 0x71.
constexpr SchemeAttrs kColour{false, 0x30, 0x1F, 0x71, 0x08};
// The mono pairs pack the same way: normal {7,0} is 0x07, bar and field {0,7} are 0x70, shadow
// {0,0} is 0.
constexpr SchemeAttrs kMono{true, 0x07, 0x70, 0x70, 0x00};

constexpr std::uint8_t kOther = 0x4E;  // a colour none of the routines uses

// A character that tells the cells of the screen apart.
std::uint8_t patternChar(int r, int c) {
    // Cycles through 90 characters from '!', so cells fewer than 90 apart in reading order never
    // match.
    return static_cast<std::uint8_t>('!' + (r * 80 + c) % 90);
}

class OutputTest : public testing::DisplayTest {
  protected:
    OutputTest() { useScheme(kColour); }

    // The screen as the reader sets it up: normal colours, text window 2-24.
    void useScheme(const SchemeAttrs& scheme) {
        display.monoFlag = scheme.mono;
        setNormalColours(display);
        // restoreWindow puts the window at rows 2 to windowBottom, as the reader has it.
        vm.screen().clear();
        restoreWindow(display);
    }
    void fillScreen(std::uint8_t attribute) {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) vm.screen().put(r, c, Cell{patternChar(r, c), attribute});
    }
    void fillRow(int r, char ch, std::uint8_t attribute) {
        for (int c = 1; c <= 80; ++c)
            vm.screen().put(r, c, Cell{static_cast<std::uint8_t>(ch), attribute});
    }
    void expectCursor(int r, int c) {
        EXPECT_EQ(vm.screen().cursorRow(), r);
        EXPECT_EQ(vm.screen().cursorCol(), c);
    }
    void expectWindow(int top, int bottom) {
        EXPECT_EQ(vm.screen().windowTop(), top);
        EXPECT_EQ(vm.screen().windowBottom(), bottom);
    }
    // Attributes of columns first..last of a row.
    std::vector<std::uint8_t> attrs(int r, int first, int last) {
        std::vector<std::uint8_t> out;
        for (int c = first; c <= last; ++c) out.push_back(attr(r, c));
        return out;
    }
    static std::vector<std::uint8_t> repeated(std::uint8_t a, int count) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(count), a);
    }
};

TEST_F(OutputTest, PrintAtWritesInCurrentColoursAndEmptiesTheText) {
    vm.screen().setColour(4, 7);
    std::string words = "abc";
    printAt(display, words, 5, 10);
    EXPECT_EQ(words, "");
    // Columns 9 and 13 stay blank, so the write starts exactly at column 10 and the cursor ends
    // just past it.
    EXPECT_EQ(text(5, 9, 5), " abc ");
    // setColour(4, 7) packs to 0x74, with the background in the high four bits.
    EXPECT_EQ(attrs(5, 10, 12), repeated(0x74, 3));
    expectCursor(5, 13);
}

TEST_F(OutputTest, ShowChapterCentresTitleWithHalvesToEven) {
    struct Case {
        std::string title;
        int col;
    } cases[] = {
        {"ABCDEFGHIJ", 34},     // 40 - 5.5 = 34.5
        {"ABCDEFGHIJK", 34},    // 40 - 6
        {"ABCDEFGHIJKL", 34},   // 40 - 6.5 = 33.5
        {"ABCDEFGHIJKLM", 33},  // 40 - 7
        {"AB", 38},             // 38.5
        {"ABCD", 38},           // 37.5
        {"THE BINDER'S APPRENTICE", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fillRow(1, '#', kOther);
        vm.screen().setCursor(10, 7);
        showChapter(display, c.title, " 7");

        // Columns 24-58 are cleared; the title, " 7" at 56 and ":" at 59 go on top.
        std::string expected(80, '#');
        // Zero-based index 23 is column 24, and the 35 blanks reach column 58.
        expected.replace(23, 35, std::string(35, ' '));
        expected.replace(static_cast<std::size_t>(c.col - 1), c.title.size(), c.title);
        expected.replace(55, 2, " 7");
        expected[58] = ':';
        EXPECT_EQ(row(1), expected);
        // Columns 24 to 59, the 35 blanks plus the colon, all take the bar colours.
        EXPECT_EQ(attrs(1, 24, 59), repeated(kColour.bar, 36));
        EXPECT_EQ(attr(1, 23), kOther);
        EXPECT_EQ(attr(1, 60), kOther);
        expectCursor(10, 7);
        expectWindow(2, 24);
        EXPECT_EQ(vm.screen().attribute(), kColour.normal);
    }
}

TEST_F(OutputTest, ShowPageLineWritesPageAt60AndLineAt65) {
    struct Case {
        SchemeAttrs scheme;
        int windowBottom;
    } cases[] = {{kColour, 24}, {kMono, 24}, {kColour, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mono " << c.scheme.mono << ", bottom " << c.windowBottom);
        display.windowBottom = static_cast<std::int16_t>(c.windowBottom);
        useScheme(c.scheme);
        fillRow(1, '#', kOther);
        vm.screen().setCursor(c.windowBottom, 3);
        showPageLine(display, " 12", " 7");
        // Columns 59 and 70 keep '#'; columns 60 to 64 hold " 12" and two blanks, and 65 to 69
        // hold " 7" and three blanks.
        EXPECT_EQ(text(1, 59, 12), "# 12   7   #");
        EXPECT_EQ(attrs(1, 60, 69), repeated(c.scheme.bar, 10));
        EXPECT_EQ(attr(1, 59), kOther);
        EXPECT_EQ(attr(1, 70), kOther);
        expectCursor(c.windowBottom, 3);
        expectWindow(2, c.windowBottom);
        EXPECT_EQ(vm.screen().attribute(), c.scheme.normal);
    }
}

// Numbers too wide for their columns are cut there: they never run into the
// ":" or the clock at column 70.
TEST_F(OutputTest, HeaderNumbersKeepToTheirColumns) {
    fillRow(1, '#', kOther);
    showChapter(display, "A", "-31073");
    showPageLine(display, " 195000", "-32768");
    // "-31073" is cut to "-31" at 56 to 58, " 195000" to " 1950" at 60 to 64, and "-32768" to
    // "-3276" at 65 to 69, which leaves column 70 alone.
    EXPECT_EQ(text(1, 56, 15), "-31: 1950-3276#");
    EXPECT_EQ(attr(1, 70), kOther);
}

TEST_F(OutputTest, ShowStatusFillsRow25InBarColoursAndParksTheCursor) {
    for (const SchemeAttrs& scheme : {kColour, kMono}) {
        SCOPED_TRACE(scheme.mono ? "mono" : "colour");
        useScheme(scheme);
        fillScreen(scheme.normal);
        const std::string row24 = row(24);
        vm.screen().setCursor(10, 10);
        std::string legend(kKeyLegend);
        showStatus(display, legend);

        // showStatus empties the legend through printAt.
        EXPECT_EQ(legend, "");
        std::string expected = "    " + std::string(kKeyLegend);
        expected.resize(80, ' ');
        EXPECT_EQ(row(25), expected);
        EXPECT_EQ(attrs(25, 1, 80), repeated(scheme.bar, 80));
        EXPECT_EQ(row(24), row24);
        expectWindow(2, 24);
        // The cursor ends at 24,1 whatever it was before, here 10,10.
        expectCursor(24, 1);
        // What the reader writes next lands at the start of the bottom row, in normal colours.
        vm.screen().write("z");
        EXPECT_EQ(text(24, 1, 1), "z");
        EXPECT_EQ(attr(24, 1), scheme.normal);
    }
}

TEST_F(OutputTest, DrawBoxFrameAndShadowCells) {
    struct Case {
        int height, width;
        SchemeAttrs scheme;
        int top, left;
    } cases[] = {
        {15, 32, kColour, 4, 24},  // (24 - 15) / 2 = 4.5 -> 4
        {14, 25, kColour, 5, 28},  // (80 - 25) / 2 = 27.5 -> 28
        {1, 44, kMono, 12, 18},   {2, 50, kColour, 11, 15}, {1, 36, kMono, 12, 22},
    };
    // Top and left follow halfToEven: 24 - 1 = 23 gives 12, 80 - 44 = 36 gives 18, 80 - 50 = 30
    // gives 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " x " << c.width);
        useScheme(c.scheme);
        fillScreen(kOther);
        vm.screen().setCursor(7, 9);
        drawBox(display, c.height, c.width);

        // The frame spans height + 2 rows, from top to top + height + 1, and width columns.
        const int bottom = c.top + c.height + 1;
        const int right = c.left + c.width - 1;
        // The mismatches are collected, so a failure reports how many cells are wrong and which
        // one is first.
        std::vector<std::string> wrong;
        for (int r = 1; r <= 25; ++r) {
            for (int col = 1; col <= 80; ++col) {
                Cell want{patternChar(r, col), kOther};
                if (r >= c.top && r <= bottom && col >= c.left && col <= right) {
                    const bool edgeRow = r == c.top || r == bottom;
                    const bool edgeCol = col == c.left || col == right;
                    // Inner cells are blank and the corners and edges take the frame characters,
                    // all in the field colours.
                    std::uint8_t ch = ' ';
                    if (edgeRow && edgeCol)
                        ch = r == c.top ? (col == c.left ? 201 : 187) : (col == c.left ? 200 : 188);
                    else if (edgeRow)
                        ch = 205;
                    else if (edgeCol)
                        ch = 186;
                    want = Cell{ch, c.scheme.field};
                } else if ((r > c.top && r <= bottom && (col == c.left - 2 || col == c.left - 1)) ||
                           (r == bottom + 1 && col >= c.left - 2 && col <= right - 2)) {
                    want.attr = c.scheme.shadow;  // the shadow keeps the character under it
                }
                const Cell got = vm.screen().at(r, col);
                if (got != want)
                    wrong.push_back('(' + std::to_string(r) + "," + std::to_string(col) + ") has " +
                                    std::to_string(got.ch) + "/" + std::to_string(got.attr) +
                                    ", wants " + std::to_string(want.ch) + "/" +
                                    std::to_string(want.attr));
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells wrong, first: " << wrong.front();
        // drawBox saves the cursor and puts it back itself, so it stays at 7,9.
        expectCursor(7, 9);
        EXPECT_EQ(vm.screen().attribute(), c.scheme.normal);
    }
}

}  // namespace
}  // namespace rtaf
