// The text screen of the PC the reader was written for: 25 rows of 80 cells,
// each a code-page-437 character and an attribute byte, with a cursor, an
// output window and a current colour. This is pure state with no I/O: the
// terminal machine copies it out, the tests read it back. It is the only truth
// about what is on the screen.
//
// Rows and columns are 1-based. Writes at the cursor follow the rules of the
// old BIOS teletype output: characters are placed in the current colour, the
// cursor moves right, a row filled to column 80 leaves the cursor parked past
// the edge (no scroll) and only the next character wraps it to the next row;
// a line end moves to column 1 of the next row and scrolls the output window
// up when the cursor is on its last row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtaf {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The usual text-mode attribute byte: foreground in bits 0-3, background in
// bits 4-6, blink in bit 7. Foreground numbers 16-31 mean "blinking".
std::uint8_t makeAttribute(int foreground, int background);

class TextScreen {
public:
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;

    TextScreen();

    // Cursor. A column of 81 means "parked past the edge after a full row".
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }
    void setCursor(int row, int col);
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

    // Output window: the rows that confine output at the cursor.
    int windowTop() const { return windowTop_; }
    int windowBottom() const { return windowBottom_; }
    void setWindow(int top, int bottom);

    // Current colour pair as used by writes at the cursor.
    void setColour(int foreground, int background);
    std::uint8_t attribute() const { return attribute_; }
    void setAttribute(std::uint8_t attr) { attribute_ = attr; }

    // Writes at the cursor in the current colour.
    void write(std::string_view text);
    void writeChar(std::uint8_t ch);
    void newLine();

    // Direct access to cells, independent of cursor and window.
    const Cell& at(int row, int col) const;
    void put(int row, int col, Cell cell);

    // Moves the rectangle's contents by `lines` rows (up when positive, down
    // when negative) and fills the opened rows with blanks in `attr`. A count
    // of 0, or one at least the rectangle's height, blanks the whole rectangle.
    void scrollRect(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

    // Blanks every cell in the current colour and homes the cursor.
    void clear();

    bool colourSignal() const { return colourSignal_; }
    void setColourSignal(bool on) { colourSignal_ = on; }
    int border() const { return border_; }
    void setBorder(int colour) { border_ = colour; }

    // The characters of one row as code-page-437 bytes.
    std::string rowText(int row) const;

    // Counts every change, so a presenter can skip an unchanged screen.
    std::uint64_t version() const { return version_; }

private:
    void scrollWindowUp();

    std::array<std::array<Cell, kCols>, kRows> cells_{};
    int cursorRow_ = 1;
    int cursorCol_ = 1;
    bool cursorVisible_ = true;
    int windowTop_ = 1;
    int windowBottom_ = kRows;
    std::uint8_t attribute_ = 0x07;
    bool colourSignal_ = true;
    int border_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace rtaf
