#include "nav/go_to.h"

#include <algorithm>
#include <cstring>

#include "book/book.h"
#include "book/book_file.h"
#include "book/capitals.h"
#include "book/page_locator.h"
#include "book/page_marks.h"
#include "core/number_text.h"
#include "platform/key_codes.h"
#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/prompts.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

constexpr std::int64_t kChunkLength = 12000;

constexpr std::int32_t kChapterBackOff = 78;
constexpr std::int32_t kPageBackOff = 120;
constexpr std::int32_t kNameBackOff = 94;
constexpr std::int32_t kPhraseBackOff = 160;
constexpr int kPageLineAfterPageGoTo = 40;
constexpr double kFailurePause = 2.0;
constexpr double kNothingToRepeatPause = 0.75;

constexpr int kFirstChapter = 1;
constexpr int kLastChapter = 23;
constexpr int kFirstPage = 2;
constexpr int kLastPage = 195;
constexpr int kNameLength = 32;
constexpr int kPhraseLength = 36;

// Go-to prompts are black on white in both schemes.
constexpr SchemePair kPromptColours{{0, 7}, {0, 7}};

enum class Outcome { Abandoned, Found, Failed };

// Where the go-to's box puts its texts.
struct BoxLayout {
    int height;
    int width;
    int textColumn;
};
constexpr BoxLayout kSmallBox{1, 36, 25};
constexpr BoxLayout kWideBox{2, 50, 18};
// The area saved and restored around every go-to box.
constexpr int kRegionHeight = 3;
constexpr int kRegionWidth = 50;

std::optional<std::size_t> textIndex(std::int64_t bytesStart) {
    if (bytesStart > kTextStart) return std::nullopt;
    return static_cast<std::size_t>(kTextStart - bytesStart);
}

void writePrompt(Session& s, std::string text, int row, int col) {
    holdClockEvent(s.traps);
    setColours(s.display, kPromptColours);
    printAt(s.display, text, row, col);
    setNormalColours(s.display);
    releaseClockEvent(s.traps);
}

// Lets the reader type into the field at (row, col) and throws away whatever
// else was typed ahead.
std::string askForText(Session& s, int row, int col, int maxLen) {
    showCursorAt(s.display, row, col);
    std::string text;
    inputField(s.display, text, maxLen);
    flushKeys(s.traps);
    return text;
}

// A match near the start of the text backs off no further than the text's
// start: the front matter before it is not the book's text.
std::int32_t backedOff(std::int32_t offset, std::int32_t bytes) {
    return std::max<std::int32_t>(offset - bytes, std::max<std::int32_t>(kTextStart, 1));
}

void setChapterForPage(Session& s, int page) {
    s.view.chapterNumber = static_cast<std::int16_t>(chapterOfPage(s, page));
}

// The redrawn window passes the chapter's own mark, which sets the number
// again; the go-to leaves the number one short of it.
void setChapterBeforeMark(Session& s, int chapter) {
    s.view.chapterNumber = static_cast<std::int16_t>(std::max(chapter - 1, 0));
}

// A page mark found in the book file.
struct FileMark {
    std::int64_t position;  // 1-based position of its first blank
    int number;
};

// The last page mark of the text that starts before the match at `match`,
// looked for backward from the match, one chunk at a time.
std::optional<FileMark> markBeforeInFile(Session& s, std::int64_t match, std::size_t patternLength) {
    const auto length = static_cast<std::int64_t>(patternLength);
    const std::int64_t lowest = std::max<std::int32_t>(kTextStart, 1);
    // The last byte of a mark that starts before the match.
    std::int64_t end = match + length - 2;
    while (end >= lowest) {
        const std::int64_t from = std::max(lowest, end - kChunkLength + 1);
        // The number after the mark comes along with it.
        readIntoTextBlock(s.book, from, end - from + 1 + static_cast<std::int64_t>(kPageNumberBytes));
        const auto mark = PageLocator(s.book.textBlock, patternLength).markBefore(static_cast<std::size_t>(match - from));
        if (mark) return FileMark{from + static_cast<std::int64_t>(*mark), pageNumberAfter(s.book.textBlock, *mark, patternLength)};
        if (from == lowest) break;
        // Overlap, so that a mark across the border is seen whole in the next chunk back.
        end = from + length - 2;
    }
    return std::nullopt;
}

// The number of the first page mark that starts at or after the match,
// looked for forward to the end of the file.
std::optional<int> pageAfterInFile(Session& s, std::int64_t match, std::size_t patternLength) {
    const std::int64_t fileLength = bookFileSize(s.book);
    std::int64_t from = match;
    while (from <= fileLength) {
        readIntoTextBlock(s.book, from, kChunkLength);
        const auto size = static_cast<std::int64_t>(s.book.textBlock.size());
        const bool reachesEnd = from + size > fileLength;
        const auto mark = PageLocator(s.book.textBlock, patternLength).markAtOrAfter(0);
        if (mark && (reachesEnd || *mark + patternLength + kPageNumberBytes <= s.book.textBlock.size())) {
            return pageNumberAfter(s.book.textBlock, *mark, patternLength);
        }
        if (reachesEnd || size == 0) break;
        // Overlap, so that a mark whose number the chunk cut is read whole next time.
        from += size - static_cast<std::int64_t>(patternLength + kPageNumberBytes);
    }
    return std::nullopt;
}

// Line ends at book-file positions from..to-1.
int lineEndsInFile(Session& s, std::int64_t from, std::int64_t to) {
    int count = 0;
    while (from < to) {
        readIntoTextBlock(s.book, from, std::min(kChunkLength, to - from));
        if (s.book.textBlock.empty()) break;
        count += lineEndsBetween(s.book.textBlock, 0, s.book.textBlock.size());
        from += static_cast<std::int64_t>(s.book.textBlock.size());
    }
    return count;
}

// Settles what the chunk around a match could not tell: the marks that open
// and close its page lie beyond the chunk. They are looked for in the file;
// without any mark between the start of the text and the match, the match is
// on the first page and its lines count from the start of the text.
void completeLocation(Session& s, std::int64_t match, std::size_t patternLength, PageLocation& where) {
    std::optional<FileMark> opening;
    if (!where.line) {
        opening = markBeforeInFile(s, match, patternLength);
        where.line = lineEndsInFile(s, opening ? opening->position + 1 : kTextStart, match);
    }
    if (!where.page) where.page = pageAfterInFile(s, match, patternLength);
    if (!where.page && !opening) opening = markBeforeInFile(s, match, patternLength);
    if (!where.page && opening) where.page = opening->number + 1;
}

// The redrawn window starts with the line after the first line end at or
// after the jump, and every line drawn steps the line counter. With pageLine
// holding the match's own line, this numbers the window's lines so that the
// match's line gets its number whatever the lengths of the lines above it:
// one less for each line end between the jump and the match.
void numberFirstLine(Session& s, std::int64_t match) {
    int line = s.view.pageLine - lineEndsInFile(s, s.view.jumpOffset, match);
    if (line < 0) {
        // The window starts on the page before; its mark comes into view and
        // sets the counters again.
        line = std::max(line + kLinesPerPage, 0);
        s.view.pageNumber = static_cast<std::int16_t>(s.view.pageNumber - 1);
    }
    s.view.pageLine = static_cast<std::int16_t>(line);
}

Outcome goToChapterNumber(Session& s, const BoxLayout& box) {
    showChapter(s.display, "GO TO CHAPTER NUMBER", "");
    writePrompt(s, "Please type Chapter Number, " + std::string(2, kShade), 13, box.textColumn);
    const std::string typed = askForText(s, 13, 53, 2);
    if (typed.empty()) return Outcome::Abandoned;
    const long long v = numericValue(typed);
    if (v < kFirstChapter || v > kLastChapter) return Outcome::Abandoned;
    const int chapter = static_cast<int>(v);
    const ChapterRow& row = s.book.chapterTable[static_cast<std::size_t>(chapter)];
    const std::string pattern = static_cast<char>(127 + chapter) + row.title;
    writePrompt(s, "Working...                    ", 13, box.textColumn);
    const auto match = findInBook(s, pattern, kTextStart);
    if (!match) return Outcome::Failed;
    s.view.pageNumber = static_cast<std::int16_t>(numericValue(row.startPage));
    setChapterBeforeMark(s, chapter);
    s.view.jumpOffset = backedOff(s.view.jumpOffset, kChapterBackOff);
    numberFirstLine(s, *match);
    return Outcome::Found;
}

Outcome goToPageNumber(Session& s, const BoxLayout& box) {
    showChapter(s.display, "GO TO PAGE NUMBER", "");
    writePrompt(s, "Please type Page Number, " + std::string(3, kShade), 13, box.textColumn);
    const std::string typed = askForText(s, 13, 50, 3);
    if (typed.empty()) return Outcome::Abandoned;
    const long long v = numericValue(typed);
    if (v < kFirstPage || v > kLastPage) return Outcome::Abandoned;
    const int page = static_cast<int>(v);
    // The page mark is followed by the number as typed: "5" finds the first
    // mark whose digits begin with 5.
    const std::string pattern = static_cast<char>(kPageMark) + typed;
    writePrompt(s, "Working...                   ", 13, box.textColumn);
    if (!findInBook(s, pattern, kTextStart)) return Outcome::Failed;
    // The window passes the page's mark, which sets the page and line afresh.
    setChapterForPage(s, page);
    s.view.pageNumber = static_cast<std::int16_t>(page);
    s.view.pageLine = kPageLineAfterPageGoTo;
    s.view.jumpOffset = backedOff(s.view.jumpOffset, kPageBackOff);
    return Outcome::Found;
}

Outcome goToChapterName(Session& s, const BoxLayout& box) {
    showChapter(s.display, "GO TO CHAPTER NAME", "");
    writePrompt(s, "Please type Chapter Name,   ", 12, box.textColumn);
    writePrompt(s, std::string(46, kShade), 13, 17);
    std::string name = askForText(s, 13, 18, kNameLength);
    if (name.empty()) return Outcome::Abandoned;
    foldToCapitals(name);
    // Whole titles only, through the last chapter; a later equal row would win.
    int chapter = 0;
    for (int i = kFirstChapter; i <= kLastChapter; ++i) {
        const ChapterRow& row = s.book.chapterTable[static_cast<std::size_t>(i)];
        if (row.title == name) chapter = static_cast<int>(numericValue(row.numberText));
    }
    // With no title matched the pattern starts with byte 127, which no
    // chapter mark is, and the scan ends in "Search failed...".
    const std::string pattern = static_cast<char>(127 + chapter) + name;
    holdClockEvent(s.traps);
    setFieldColours(s.display);
    printAt(s.display, "Looking for                 ", 12, box.textColumn);
    setNormalColours(s.display);
    releaseClockEvent(s.traps);
    const auto match = findInBook(s, pattern, kTextStart);
    if (!match) return Outcome::Failed;
    setChapterForPage(s, s.view.pageNumber);
    setChapterBeforeMark(s, s.view.chapterNumber);
    s.view.jumpOffset = backedOff(s.view.jumpOffset, kNameBackOff);
    numberFirstLine(s, *match);
    return Outcome::Found;
}

// After a phrase was found: remembers it for the repeat and places the window
// a few lines before it.
void settlePhraseMatch(Session& s, const std::string& pattern, std::int64_t match) {
    s.lastFound.text = pattern;
    s.lastFound.end = s.view.jumpOffset + static_cast<std::int32_t>(pattern.size());
    setChapterForPage(s, s.view.pageNumber);
    s.view.jumpOffset = backedOff(s.view.jumpOffset, kPhraseBackOff);
    numberFirstLine(s, match);
}

Outcome goToPhrase(Session& s, const BoxLayout& box) {
    showChapter(s.display, "GOTO WORD OR PHRASE", "");
    writePrompt(s, "Please type Word or Phrase to Go To,   ", 12, box.textColumn);
    writePrompt(s, std::string(45, kShade), 13, 17);
    std::string pattern = askForText(s, 13, 18, kPhraseLength);
    if (pattern.empty()) return Outcome::Abandoned;
    // Blanks and punctuation stay: the phrase matches only as one run of bytes.
    foldToCapitals(pattern);
    writePrompt(s, "Searching for                          ", 12, box.textColumn);
    const auto match = findInBook(s, pattern, kTextStart);
    if (!match) return Outcome::Failed;
    settlePhraseMatch(s, pattern, *match);
    return Outcome::Found;
}

Outcome repeatPhrase(Session& s, const BoxLayout& box) {
    if (s.lastFound.end < 1) {
        writePrompt(s, "Nothing to search for...   ", 13, box.textColumn);
        waitOrKey(s.display, kNothingToRepeatPause);
        return Outcome::Abandoned;
    }
    const std::string pattern = s.lastFound.text;
    showChapter(s.display, "REPEAT LAST SEARCH", " ");
    writePrompt(s, "Repeating search and GOTO,   ", 13, box.textColumn);
    const auto match = findInBook(s, pattern, s.lastFound.end + 1);
    if (!match) {
        // The repeat never wraps to the start of the book: after the last
        // place there is nothing more to repeat.
        s.lastFound.end = 0;
        return Outcome::Failed;
    }
    settlePhraseMatch(s, pattern, *match);
    return Outcome::Found;
}

}  // namespace

std::optional<std::int64_t> findInBook(Session& s, const std::string& pattern, std::int32_t scanStart) {
    const auto length = static_cast<std::int64_t>(pattern.size());
    if (length == 0) return std::nullopt;
    const std::int64_t fileLength = bookFileSize(s.book);
    // base is the position the chunk-relative jump is counted from: the first
    // chunk starts at base itself, every later one at the byte after it.
    std::int64_t base = std::max<std::int32_t>(scanStart, 1);
    std::int64_t readFrom = base;
    for (;;) {
        readIntoTextBlock(s.book, readFrom, kChunkLength);
        foldToCapitals(s.book.textBlock);
        const std::int64_t after = readFrom + static_cast<std::int64_t>(s.book.textBlock.size());
        const bool reachesEnd = after > fileLength;
        const std::size_t hit = s.book.textBlock.find(pattern);
        if (hit != std::string::npos) {
            const std::int64_t jump = base + static_cast<std::int64_t>(hit) + 1 - length;
            s.view.jumpOffset = static_cast<std::int32_t>(std::max<std::int64_t>(jump, 1));
            PageLocation where =
                locatePage(s.book.textBlock, hit, pattern.size(), textIndex(readFrom), reachesEnd);
            if (!where.page || !where.line) {
                completeLocation(s, readFrom + static_cast<std::int64_t>(hit), pattern.size(), where);
            }
            if (where.page) s.view.pageNumber = static_cast<std::int16_t>(*where.page);
            if (where.line) s.view.pageLine = static_cast<std::int16_t>(*where.line);
            s.book.textBlock.clear();
            return readFrom + static_cast<std::int64_t>(hit);
        }
        // Stop once a chunk has reached the end of the file; the last chunk
        // still sees an occurrence that ends on the file's last byte.
        if (reachesEnd || s.book.textBlock.empty()) break;
        const std::string key = readKey(s.traps);
        if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) == chr::kEsc) break;
        // Consecutive chunks overlap by length - 1 bytes.
        base = after - length;
        readFrom = base + 1;
    }
    s.book.textBlock.clear();
    return std::nullopt;
}

int chapterOfPage(const Session& s, int page) {
    for (int i = 1; i < kChapterRows; ++i) {
        if (numericValue(s.book.chapterTable[static_cast<std::size_t>(i)].startPage) > page) return i - 1;
    }
    // From the references' first page on, the page is in the references.
    return kReferencesRow;
}

void runGoTo(Session& s, int& toolChoice) {
    lendTextBlock(s);
    saveRegion(s.display, kRegionHeight, kRegionWidth);
    if (toolChoice > go_to_kind::kRepeat) s.lastFound.end = 0;
    const BoxLayout& box = toolChoice < go_to_kind::kChapterName ? kSmallBox : kWideBox;
    drawBox(s.display, box.height, box.width);

    Outcome outcome = Outcome::Abandoned;
    switch (toolChoice) {
        case go_to_kind::kRepeat: outcome = repeatPhrase(s, box); break;
        case go_to_kind::kChapterNumber: outcome = goToChapterNumber(s, box); break;
        case go_to_kind::kPageNumber: outcome = goToPageNumber(s, box); break;
        case go_to_kind::kChapterName: outcome = goToChapterName(s, box); break;
        case go_to_kind::kPhrase: outcome = goToPhrase(s, box); break;
        default: break;
    }

    if (outcome == Outcome::Failed) {
        showAlert(s.display, "Search failed...");
        printAt(s.display, " Not found...          ", 13, box.textColumn);
        waitOrKey(s.display, kFailurePause);
    }
    restoreRegion(s.display, kRegionHeight, kRegionWidth);
    toolChoice = 0;
    // Only a place found redraws the window; a key that cut a pause short does not.
    s.display.redrawPage = outcome == Outcome::Found;
    lendTextBlock(s);
}

}  // namespace rtaf
