// The reader's working state: one record shared by every part of the reader,
// with the start values it has before the opening sequence runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "session/flag.h"

namespace rtaf {

struct SessionState {
    // Colour numbers of the PC text screen.
    std::int16_t colBlack = 0;
    std::int16_t colBlue = 1;
    std::int16_t colGreen = 2;
    std::int16_t colCyan = 3;
    std::int16_t colRed = 4;
    std::int16_t colMagenta = 5;
    std::int16_t colBrown = 6;
    std::int16_t colWhite = 7;
    std::int16_t colGrey = 8;
    std::int16_t colBright = 8;  // added to a foreground to make it bright
    std::int16_t colBlink = 16;  // added to a foreground to make it blink

    Flag monoFlag;
    Flag quietFlag;
    Flag redrawPage;
    std::string readerName;
    std::int16_t readerNameLength = 0;
    Flag bookmarkFound;
    std::int32_t jumpOffset = 0;       // book-file offset of a pending jump, 0 = none
    std::int32_t positionOffset = 0;   // book-file offset of the reading position
    std::int16_t windowTop = 2;
    std::int16_t windowBottom = 24;    // 25 while the key legend is hidden
    std::int16_t windowLeft = 1;
    std::int16_t windowRight = 80;
    std::int16_t chapterNumber = 0;
    std::int16_t pageNumber = 1;
    std::int16_t pageLine = 1;
    Flag reloadBlock = true;
    std::string keyLegend =
        "    F1=HELP  F2=TOOLS   F3=ToC  F4=REF'S  F5=INDEX  F6=INFO  Q=QUIT  ";
    std::string amPm = "am ";
    Flag resumeAtBookmark;
    std::int32_t blockSize = 20000;
    std::int16_t linesToDraw = 26;
    std::int16_t nextLine = 1;
    std::int32_t textStart = 19080;
    Flag movingBack;
    std::string lastKey;
    std::int16_t lineCount = 0;
    std::int16_t functionKey = 0;
    std::string textBlock;

    // Fields of single parts of the reader.
    std::int32_t blockOffset = 0;    // book-file offset of the first byte of textBlock
    // The text block holds the end of the book file: there is nothing to load after it.
    bool blockAtEnd = false;
    // Where the reading block was read from while another screen borrows the
    // text block; 0 when it is not lent out.
    std::int32_t lentBlockOffset = 0;
    std::string alertRowCopy;        // the bottom window row while a quiet alert covers it
    // The legend was hidden and the row it left is still blank: the window
    // holds one book line fewer than it has rows until the next line is drawn.
    bool bottomRowBlank = false;
    std::string lastFoundText;       // phrase of the last word-or-phrase go-to
    std::int32_t lastFoundEnd = 0;   // where that phrase was last found
    std::int32_t bookmarkRecord = 0; // the reader's record number in the bookmark file
    // The reader asked for the bookmark to be saved and it is not on the disk
    // yet: an end now (a signal while the file is locked) must not pass for success.
    bool bookmarkPending = false;
    // What the save said about the bookmark, once it is on the disk: the
    // reader's screen goes with the end, so the end says it again.
    std::string bookmarkSaid;
};

// The largest line index the text block may use.
inline constexpr int kLineIndexBound = 800;

struct ChapterRow {
    std::string title;
    std::string numberText;
    std::string startPage;
};

inline constexpr int kChapterRows = 25;
inline constexpr int kReferencesRow = 24;

}  // namespace rtaf
