/*
 * Keeps the reader's compiled-in text in one flat array: three columns of chapter rows (titles,
 * chapter number texts, start pages), then the command-line help lines. compiledStore hands out
 * the whole array. commandHelpLines returns only the slice after the table. A static_assert ties
 * the array's length to those counts.
 */
#include "book/book.h"
#include "book/chapter_table.h"

namespace rtaf {

namespace {

// Items are found by position alone, so a column that gains or loses an entry shifts every item
// after it, the help lines included.
constexpr std::string_view kStore[] = {
    // Titles, rows 0 to 24. Row 0 stands for the text before the first
    // chapter mark and repeats chapter 1.
    "THE BINDER'S APPRENTICE", "THE BINDER'S APPRENTICE", "A LETTER UNDER WAX",
    "THE HOUSE ON TANNERS ROW", "INK AND AMBER", "THE COUNTING ROOM", "NIGHT CROSSING",
    "THE SECOND FOLIO", "A MAP OF THE MARSHES", "THE LIBRARIAN'S DOUBT", "SALT AND VELLUM",
    "THE WINTER FAIR", "WHAT THE CLERK SAW", "THE RIVER GATE", "AN ACCOUNT SETTLED",
    "THE GLASS CABINET", "LANTERNS IN THE STACKS", "THE MISSING QUIRE", "A FORGER'S HAND",
    "THE LONG ROAD NORTH", "THE ARCHIVE BURNS", "WHAT AMBER KEEPS", "THE LAST GATHERING",
    "THE FOLIO CLOSED", "REFERENCES",
    // Chapter number texts, rows 0 to 24; the references have none.
    "1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "",
    // Start pages, rows 0 to 24.
    "1", "1", "7", "11", "15", "21", "29", "39", "51", "59", "65", "71", "81", "91", "99", "109",
    "115", "121", "129", "137", "151", "161", "179", "185", "195",
    // Command-line help, 12 lines of 48 characters.
    " COMMAND LINE ARGUMENTS                         ",
    " If using a monochrome display, use `MONO'      ",
    " If you prefer NO beep on error, use  `NS'      ",
    " To begin where you left off, include your name.",
    " For example,                                   ",
    "               C:\\TAF\\>RTAF MONO Sample         ",
    "                                                ",
    " You may also place an environment string in    ",
    " the Autoexec.bat - including mono and/or ns... ",
    "                   SET TAF = Mono               ",
    "                                                ",
    " Please restart with your options...            ",
};

// Three columns of kChapterRows entries each; the help lines begin at this index.
constexpr std::size_t kTableItems = 3 * kChapterRows;
// Only the total is checked: one missing title plus one extra page would still pass.
static_assert(std::size(kStore) == kTableItems + kHelpLines);

}  // namespace

std::span<const std::string_view> compiledStore() { return kStore; }

std::span<const std::string_view> commandHelpLines() {
    // The assert above keeps this slice within the array.
    return std::span<const std::string_view>(kStore).subspan(kTableItems, kHelpLines);
}

}  // namespace rtaf
