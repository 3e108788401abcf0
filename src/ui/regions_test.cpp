/*
 * Checks that a pop-up's region is saved and restored cell for cell, and that scrollWindow moves
 * rows within a rectangle. The screen is filled with a position-dependent pattern, saved, painted
 * over as a dialog would, then restored. The test then compares every one of the 2000 cells
 * against what it should hold. Each case gives a frame size, the region that size must map to and
 * the normal attribute the restored cells must take. The whole cycle runs twice, to show the first
 * restore leaves savedRows ready for the next dialog.
 */
#include "ui/regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "ui/colours.h"
#include "ui/output.h"

namespace rtaf {
namespace {

constexpr std::uint8_t kBefore = 0x1F;  // the page under the dialog
constexpr std::uint8_t kDialog = 0x4E;  // what the dialog drew over it

// Gives every cell a printable character from '!' onward that changes from column to column, so a
// row or column restored from the wrong place shows up.
std::uint8_t patternChar(int r, int c) {
    return static_cast<std::uint8_t>('!' + (r * 80 + c) % 90);
}

class RegionTest : public testing::DisplayTest {
  protected:
    // Paints all 25 rows and 80 columns with one attribute, either with the pattern or with dots.
    void fill(std::uint8_t attribute, bool pattern) {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                vm.screen().put(r, c,
                                Cell{pattern ? patternChar(r, c) : std::uint8_t{'.'}, attribute});
    }
};

struct RegionCase {
    const char* caller;
    int height, width;
    bool mono;
    int windowBottom;
    // The inclusive region regionFor must produce for height and width; for the tools menu, 14 by
    // 25 maps to rows 3 to 21 and columns 26 to 55.
    int top, left, bottom, right;
    // The normal attribute for the case's display, colour or mono, that restored cells must carry.
    std::uint8_t normal;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.caller;
}

class SaveRestoreTest : public RegionTest, public ::testing::WithParamInterface<RegionCase> {};

INSTANTIATE_TEST_SUITE_P(
    Callers, SaveRestoreTest,
    ::testing::Values(RegionCase{"tools menu", 14, 25, false, 24, 3, 26, 21, 55, 0x30},
                      RegionCase{"viewer", 15, 32, true, 24, 2, 22, 21, 58, 0x07},
                      RegionCase{"quit dialog, legend hidden", 3, 50, false, 25, 8, 13, 15, 67,
                                 0x30}));

TEST_P(SaveRestoreTest, RegionComesBackInNormalColours) {
    const RegionCase& c = GetParam();
    prepare(c.mono, c.windowBottom);
    fill(kBefore, true);
    vm.screen().setCursor(6, 30);
    int height = c.height, width = c.width;
    saveRegion(display, height, width);
    // The sizes are checked after the save, so the save must leave the caller's height and width
    // as they were.
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(width, c.width);

    // One text per region row, as wide as the region.
    for (int r = 0; r < static_cast<int>(display.savedRows.size()); ++r) {
        const std::string& saved = display.savedRows[static_cast<std::size_t>(r)];
        const std::string want =
            r >= c.top && r <= c.bottom ? text(r, c.left, c.right - c.left + 1) : std::string();
        EXPECT_EQ(saved, want) << "row " << r;
    }

    fill(kDialog, false);
    // The field colours left in force show that the restore sets normal colours itself.
    setFieldColours(display);  // whatever the dialog left in force
    restoreRegion(display, height, width);

    // Exactly the region's cells are back, all in normal colours.
    auto wrongCells = [&] {
        std::vector<std::string> wrong;
        for (int r = 1; r <= 25; ++r) {
            for (int col = 1; col <= 80; ++col) {
                const bool inside = r >= c.top && r <= c.bottom && col >= c.left && col <= c.right;
                // Inside the region the pattern must be back with the normal attribute; outside it
                // the dialog's dots must be untouched.
                const Cell want = inside ? Cell{patternChar(r, col), c.normal} : Cell{'.', kDialog};
                if (vm.screen().at(r, col) != want)
                    wrong.push_back('(' + std::to_string(r) + "," + std::to_string(col) + ")");
            }
        }
        return wrong;
    };
    auto wrong = wrongCells();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells wrong, first " << wrong.front();
    EXPECT_EQ(vm.screen().cursorRow(), c.windowBottom);
    EXPECT_EQ(vm.screen().cursorCol(), 1);
    // After a restore no saved row may keep text.
    for (const std::string& saved : display.savedRows) EXPECT_EQ(saved, "");

    // The next dialog's save and restore work the same.
    fill(kBefore, true);
    saveRegion(display, height, width);
    fill(kDialog, false);
    restoreRegion(display, height, width);
    wrong = wrongCells();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells wrong, first " << wrong.front();
}

TEST_F(RegionTest, ScrollWindowMovesTheTextWindowAndFillsWithTheAttribute) {
    struct Case {
        int lines;
        std::uint8_t attribute;
        // Row r starts as all copies of the r-th letter, so each row's letter shows where it
        // moved.
        const char* rows;  // first letter of rows 1..25 afterwards; '_' a blank row
    } cases[] = {
        {1, 0x30, "ACDEFGHIJKLMNOPQRSTUVWX_Y"},
        {-1, 0x07, "A_BCDEFGHIJKLMNOPQRSTUVWY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(std::string(c.rows).size(), 25u);
        prepare(false, 24);
        for (int r = 1; r <= 25; ++r)
            for (int col = 1; col <= 80; ++col)
                vm.screen().put(r, col, Cell{static_cast<std::uint8_t>('A' + r - 1), kBefore});
        scrollWindow(display, 2, 1, 24, 80, c.lines, c.attribute);
        for (int r = 1; r <= 25; ++r) {
            const char want = c.rows[r - 1];
            if (want == '_') {
                EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
                for (int col = 1; col <= 80; ++col) EXPECT_EQ(attr(r, col), c.attribute);
            } else {
                EXPECT_EQ(row(r), std::string(80, want)) << "row " << r;
                // Only the opened rows take the new attribute; moved rows keep their own.
                EXPECT_EQ(attr(r, 80), kBefore);
            }
        }
    }
}

}  // namespace
}  // namespace rtaf
