#include "search/search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/book_file.h"
#include "book/capitals.h"
#include "book/page_locator.h"
#include "book/page_marks.h"
#include "core/number_text.h"
#include "platform/key_codes.h"
#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "search/hit_output.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/prompts.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

// The first block is read from this position less the pattern's length.
constexpr std::int64_t kSearchStart = 19835;
constexpr std::int64_t kBlockLength = 15000;
constexpr int kPatternLength = 36;

constexpr int kRegionHeight = 3;
constexpr int kRegionWidth = 50;
constexpr int kBoxHeight = 2;
constexpr int kBoxWidth = 50;

constexpr char kDoubleLine = static_cast<char>(205);
// The progress word: a blinking first letter, the rest steady.
constexpr SchemePair kBlinkColours{{16, 7}, {20, 7}};
constexpr SchemePair kSteadyColours{{0, 7}, {4, 7}};

// The box's inside runs from column 16 to 63; notices stand from column 17.
constexpr int kNoticeColumn = 17;
constexpr std::size_t kNoticeWidth = 47;

// Whether a mark of `patternLength` bytes starts at index `start`.
bool markStartsAt(std::string_view bytes, std::size_t start, std::size_t patternLength) {
    return patternLength > 0 && pageMarkEndsAt(bytes, start + patternLength - 1, patternLength);
}

// Follows the book from the start of the text, mark by mark, for the hits
// whose page no block can hold whole (a page longer than a block, or no page
// marks at all: only a damaged book has them). Hits come in order, so it only
// ever moves forward and reads the text at most once, with a buffer of its
// own beside the search block.
class PageCursor {
public:
    PageCursor(Session& s, std::size_t patternLength, std::int64_t textStart, std::int64_t fileLength)
        : s_(s), patternLength_(patternLength), point_(textStart), fileLength_(fileLength) {}

    void locate(std::int64_t position, SearchHit& hit) {
        advanceTo(position);
        findClosing(position);
        // Built in place: GCC 12 misreads a string assignment inlined here as
        // an overlapping copy (-Wrestrict).
        hit.pageDigits.clear();
        if (closing_) {
            hit.pageDigits.append(closingDigits_);
        } else if (openingNumber_) {
            hit.pageDigits.append(std::to_string(*openingNumber_ + 1));
        } else {
            hit.pageDigits.push_back('1');  // nothing before it ends a page: the first page
        }
        hit.lineInPage = lines_;
    }

private:
    // Reads the book from `from`, with the bytes a mark starting before
    // `from + length` needs to be recognised and numbered.
    std::string_view read(std::int64_t from, std::int64_t length) {
        const auto extra = static_cast<std::int64_t>(patternLength_ + kPageNumberBytes);
        readBookBytes(s_.book.file.get(), from, length + extra, buffer_);
        return buffer_;
    }

    // Goes through the marks starting and the line ends standing before `position`.
    void advanceTo(std::int64_t position) {
        while (point_ < position) {
            const std::int64_t length = std::min(kBlockLength, position - point_);
            const std::string_view bytes = read(point_, length);
            const auto upTo = std::min(static_cast<std::size_t>(length), bytes.size());
            for (std::size_t i = 0; i < upTo; ++i) {
                if (bytes[i] == '\r') {
                    ++lines_;
                } else if (markStartsAt(bytes, i, patternLength_)) {
                    openingNumber_ = pageNumberAfter(bytes, i, patternLength_);
                    lines_ = 0;
                }
            }
            if (upTo == 0) break;
            point_ += static_cast<std::int64_t>(upTo);
        }
    }

    void findClosing(std::int64_t position) {
        if (closing_ && *closing_ >= position) return;
        if (closingSearchedTo_ > position && !closing_) return;  // none to the end of the file
        closing_.reset();
        for (std::int64_t from = position; from <= fileLength_; from += kBlockLength) {
            const std::string_view bytes = read(from, kBlockLength);
            const auto upTo = std::min(static_cast<std::size_t>(kBlockLength), bytes.size());
            for (std::size_t i = 0; i < upTo; ++i) {
                if (markStartsAt(bytes, i, patternLength_)) {
                    closing_ = from + static_cast<std::int64_t>(i);
                    closingDigits_ = pageDigitsAfter(bytes, i, patternLength_);
                    return;
                }
            }
        }
        closingSearchedTo_ = fileLength_ + 1;
    }

    Session& s_;
    const std::size_t patternLength_;
    std::int64_t point_;  // marks and line ends before this position are counted
    const std::int64_t fileLength_;
    std::optional<int> openingNumber_;
    int lines_ = 0;  // line ends since the opening mark, or since the start of the text
    std::optional<std::int64_t> closing_;
    std::string closingDigits_;
    std::int64_t closingSearchedTo_ = 0;
    std::string buffer_;
};

// The scan of one pass.
//
// A hit is written when its whole page is in the block: from the mark that
// opens the page (or the start of the text, for the first page) to the mark
// that closes it with the page's number. When a block cuts the page, the hit
// is put off and the block read again from a place that brings the page in;
// the hit is then met again in that block. Each hit causes at most one such
// re-read and none starts before the text, so the scan always ends. A page
// that no block can hold whole is followed through the file instead.
class Scan {
public:
    Scan(Session& s, const std::string& pattern, bool foldText)
        : s_(s), pattern_(pattern), length_(static_cast<std::int64_t>(pattern.size())),
          foldText_(foldText), fileLength_(bookFileSize(s.book)),
          textStart_(std::max<std::int64_t>(kTextStart, 1)),
          cursor_(s, pattern.size(), textStart_, fileLength_) {}

    ScanResult run(const std::function<bool(const SearchHit&)>& onHit) {
        ScanResult result;
        if (length_ == 0) return result;
        std::int64_t blockStart = std::max<std::int64_t>(kSearchStart - length_, 1);
        for (;;) {
            read(blockStart);
            ++result.blocksRead;
            const std::string& bytes = s_.book.textBlock;
            const auto size = static_cast<std::int64_t>(bytes.size());
            const bool atEnd = size < kBlockLength || blockStart + size > fileLength_;
            PageLocator block(bytes, pattern_.size());
            std::int64_t reread = 0;
            for (std::size_t from = 0;;) {
                const std::size_t h = bytes.find(pattern_, from);
                if (h == std::string::npos) break;
                from = h + 1;
                result.foundAny = true;
                const std::int64_t position = blockStart + static_cast<std::int64_t>(h);
                // Met again after a re-read, before the hit that asked for it,
                // or in the overlap of the next block after it was written.
                if (position < lastHit_ || (position == lastHit_ && lastHitWritten_)) continue;
                lastHit_ = position;
                SearchHit hit;
                hit.position = position;
                reread = place(block, blockStart, atEnd, h, hit, result);
                lastHitWritten_ = reread == 0;
                if (reread > 0) break;
                if (!onHit(hit)) {
                    result.stopped = true;
                    return result;
                }
            }
            if (reread > 0) {
                blockStart = reread;
            } else if (atEnd) {
                return result;
            } else {
                // Consecutive blocks overlap by the pattern's length, so a
                // match across their border is found in the second.
                blockStart = blockStart + size - length_;
            }
            const std::string key = readKey(s_.traps);
            if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) == chr::kEsc) {
                result.stopped = true;
                return result;
            }
        }
    }

private:
    void read(std::int64_t from) {
        readIntoTextBlock(s_.book, from, kBlockLength);
        if (foldText_) foldToCapitals(s_.book.textBlock);
    }

    // Fills in the page and line of the hit at index h, or returns the
    // position to re-read the block from when the block does not hold its page.
    std::int64_t place(PageLocator& block, std::int64_t blockStart, bool atEnd, std::size_t h, SearchHit& hit,
                       ScanResult& result) {
        const std::int64_t position = hit.position;
        // The index at which the text starts, when the block reaches back to it:
        // marks before it belong to the front matter.
        std::optional<std::size_t> textIndex;
        if (blockStart <= textStart_) textIndex = static_cast<std::size_t>(textStart_ - blockStart);
        const std::size_t lower = textIndex.value_or(0);
        const auto closing = block.markAtOrAfter(std::max(h, lower));
        const auto opening = block.markBefore(h, lower);
        // A closing mark whose number the block cuts counts as lying beyond it.
        const bool closingWhole = closing && (atEnd || block.numberHeld(*closing));
        const bool pageStartHeld = opening || textIndex;

        if (pageStartHeld && (closingWhole || (!closing && atEnd))) {
            if (closingWhole) {
                hit.pageDigits = block.markDigits(*closing);
            } else {
                // After the last page mark of the book: the page that follows it.
                hit.pageDigits = opening ? std::to_string(block.markNumber(*opening) + 1) : "1";
            }
            hit.lineInPage = opening ? block.lineEndsBetween(*opening + 1, h) : block.lineEndsBetween(*textIndex, h);
            return 0;
        }
        std::int64_t target = 0;
        if (!closingWhole && !atEnd && opening) {
            // The closing mark lies beyond the block: read again from the
            // mark that opens the page, if the hit stays whole in that block.
            target = std::max(blockStart + static_cast<std::int64_t>(*opening) + 1 - length_, textStart_);
            if (position + length_ > target + kBlockLength) target = 0;
        } else if (closingWhole && !pageStartHeld) {
            // The opening mark lies before the block: read again so that the
            // block ends with the closing mark's number and reaches a whole block back.
            const std::int64_t numberEnd = blockStart + static_cast<std::int64_t>(*closing) + length_ +
                                           static_cast<std::int64_t>(kPageNumberBytes) - 1;
            target = std::max(textStart_, numberEnd - kBlockLength + 1);
            if (target >= blockStart) target = 0;
        }
        if (target > 0 && target != blockStart && position != rereadFor_) {
            rereadFor_ = position;
            return target;
        }
        cursor_.locate(position, hit);
        ++result.pagesFollowed;
        return 0;
    }

    Session& s_;
    const std::string& pattern_;
    const std::int64_t length_;
    const bool foldText_;
    const std::int64_t fileLength_;
    const std::int64_t textStart_;
    PageCursor cursor_;
    std::int64_t lastHit_ = 0;
    bool lastHitWritten_ = false;
    std::int64_t rereadFor_ = 0;
};

void showProgress(Session& s, const char* first, const char* rest) {
    setColours(s.display, kBlinkColours);
    printAt(s.display, first, 14, 30);
    setColours(s.display, kSteadyColours);
    printAt(s.display, rest, 14, 32);
    setFieldColours(s.display);
}

// The quiet form of the not-found notice: the pattern and " not found..."
// inside the box for three seconds, then shaded over.
void showQuietNotFound(Session& s, const std::string& pattern) {
    const std::string tail = " not found...";
    std::string notice = pattern.substr(0, kNoticeWidth - tail.size()) + tail;
    const std::size_t shaded = std::min(pattern.size() + 15, kNoticeWidth);
    // The prompt is longer than a short notice: none of it may show around the notice.
    printAt(s.display, std::string(kNoticeWidth, ' '), 12, kNoticeColumn);
    printAt(s.display, notice, 12, kNoticeColumn);
    waitOrKey(s.display, 3.0);
    setFieldColours(s.display);
    printAt(s.display, std::string(shaded, kShade), 12, kNoticeColumn);
}

}  // namespace

ScanResult scanBook(Session& s, const std::string& pattern, bool foldText,
                    const std::function<bool(const SearchHit&)>& onHit) {
    Scan scan(s, pattern, foldText);
    const ScanResult result = scan.run(onHit);
    s.book.textBlock.clear();
    s.book.textBlock.shrink_to_fit();
    return result;
}

void searchBook(Session& s, int& searchMode) {
    // Below 1 the title and the pattern take the any-match form; exactly 0
    // also folds the book's text.
    const bool anyMatch = searchMode < 1;
    const bool foldText = searchMode == 0;
    saveRegion(s.display, kRegionHeight, kRegionWidth);
    lendTextBlock(s);
    s.display.redrawPage = false;
    if (s.display.windowBottom == 24) showStatus(s.display, "     F2 returns to text...");
    showChapter(s.display, anyMatch ? "ANY MATCH SEARCH" : "EXACT MATCH SEARCH", "   ");
    showPageLine(s.display, "", "");

    HitOutput out;
    bool failureShown = false;
    for (;;) {
        out = HitOutput{};
        drawBox(s.display, kBoxHeight, kBoxWidth);
        setFieldColours(s.display);
        out.choice = askOutputChoice(s);
        if (out.choice.empty()) break;
        if (out.choice != "S") {
            openOutput(s, out);
            if (out.choice.empty()) {
                failureShown = out.failed();
                break;
            }
        }

        holdClockEvent(s.traps);
        setFieldColours(s.display);
        hideCursor(s.display);
        printAt(s.display, std::string(46, kShade), 13, 17);
        printAt(s.display, " Pattern to search for: ", 12, 18);
        showCursorAt(s.display, 13, 20);
        std::string pattern;
        inputField(s.display, pattern, kPatternLength);
        if (pattern.empty()) break;
        if (anyMatch) foldToCapitals(pattern);
        startOutput(s, out);
        if (out.choice.empty()) {
            failureShown = true;
            break;
        }

        holdClockEvent(s.traps);
        showProgress(s, " W", "orking... ");
        releaseClockEvent(s.traps);
        // Only Esc (between blocks or at a hit on the screen) or an output
        // that fails stops the scan; a key that merely cut a pause short does not.
        const ScanResult scan = scanBook(s, pattern, foldText, [&](const SearchHit& hit) {
            bool stopped = false;
            const bool written = writeHit(s, out, hitLine(pattern, hit.pageDigits, hit.lineInPage), stopped);
            return written && !stopped;
        });
        holdClockEvent(s.traps);
        if (out.failed()) {
            showOutputFailure(s, out);
            failureShown = true;
            break;
        }

        setFieldColours(s.display);
        flushKeys(s.traps);
        showAlert(s.display, "Search completed... ");
        showProgress(s, " A", "ny key..        ");
        releaseClockEvent(s.traps);
        waitKey(s.traps);
        holdClockEvent(s.traps);
        if (scan.foundAny) break;

        if (!closeOutput(out)) {
            showOutputFailure(s, out);
            failureShown = true;
            break;
        }
        setFieldColours(s.display);
        if (s.display.quietFlag) {
            showQuietNotFound(s, pattern);
        } else {
            printAt(s.display, " Pattern not found ", 14, 30);
            waitOrKey(s.display, 1.5);
            setFieldColours(s.display);
            printAt(s.display, std::string(20, kDoubleLine), 14, 30);
        }
        setFieldColours(s.display);
        printAt(s.display, " Try another? <n/Y> ", 14, 30);
        // The answer is echoed over the question's last blank, not the frame.
        showCursorAt(s.display, 14, 49);
        if (!askYesNo(s.display)) break;
        setFieldColours(s.display);
        printAt(s.display, std::string(20, kDoubleLine), 14, 30);
        releaseClockEvent(s.traps);
    }

    if (!closeOutput(out) && !failureShown) showOutputFailure(s, out);
    restoreRegion(s.display, kRegionHeight, kRegionWidth);
    // The header held the search's fields; the reading view may not redraw a line to put them back.
    showPageLine(s.display, numberText(s.view.pageNumber), numberText(s.view.pageLine));
    lendTextBlock(s);
    releaseClockEvent(s.traps);
}

}  // namespace rtaf
