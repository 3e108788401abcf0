#include "reading/line_render.h"

#include <algorithm>

#include "book/book_file.h"
#include "core/number_text.h"
#include "reading/header.h"
#include "reading/page_view.h"
#include "session/session.h"
#include "ui/output.h"

namespace rtaf {

int parsePageMark(std::string_view line, std::size_t p) {
    int value = 0;
    for (std::size_t i = p; i < p + 4 && i < line.size(); ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return value;
}

void renderLine(Session& s, bool backward, std::string& visibleText) {
    const std::string_view line = blockLine(s.book, s.view.nextLine);
    for (std::size_t p = 0; p < line.size(); ++p) {
        const auto byte = static_cast<unsigned char>(line[p]);
        if (byte >= 32 && byte <= 126) {
            visibleText.push_back(static_cast<char>(byte));
        } else if (byte == kPageMark) {
            s.view.pageNumber = static_cast<std::int16_t>(parsePageMark(line, p));
            if (!backward) {
                // Going forward a mark counts with the page after it, but the
                // book's last mark has no page after it.
                const auto at = static_cast<std::size_t>(line.data() - s.book.textBlock.data()) + p;
                const bool lastMark = s.book.blockAtEnd && s.book.textBlock.find(static_cast<char>(kPageMark), at + 1) == std::string::npos;
                if (!lastMark) s.view.pageNumber = static_cast<std::int16_t>(s.view.pageNumber + 1);
                s.view.pageLine = kLinesPerPage - 1;
            }
        } else if (byte >= kFirstChapterMark && byte <= kLastChapterMark) {
            s.view.chapterNumber = static_cast<std::int16_t>(byte - 127);
            if (backward && s.view.chapterNumber > 1) --s.view.chapterNumber;
            showCurrentChapter(s);
        }
        // Control bytes, the neutral mark, and bytes that name no chapter are skipped.
    }
}

void stepPageLine(Session& s, bool backward) {
    if (!backward) {
        s.view.pageLine = s.view.pageLine < kLinesPerPage ? static_cast<std::int16_t>(s.view.pageLine + 1) : 1;
    } else {
        s.view.pageLine = s.view.pageLine > 1 ? static_cast<std::int16_t>(s.view.pageLine - 1) : kLinesPerPage;
    }
}

namespace {

// Whether the book's last page mark is on the window's bottom row or above
// it, when turning back (nextLine is then the line above the window). Going
// forward that mark did not move the counter on, so turning back must not
// move it back.
bool lastMarkAtOrAboveBottom(const Session& s) {
    if (!s.book.blockAtEnd || s.book.lineCount < 2) return false;
    const int bottom = std::clamp(s.view.nextLine + windowLines(s), 1, s.book.lineCount - 1);
    const auto bottomEnd = static_cast<std::size_t>(s.book.lineIndex[static_cast<std::size_t>(bottom + 1)] - 1);
    const std::size_t mark = s.book.textBlock.rfind(static_cast<char>(kPageMark));
    return mark != std::string::npos && mark < bottomEnd;
}

}  // namespace

bool holdsLastPageMark(const Session& s, int k) {
    if (!s.book.blockAtEnd || k < 1 || k >= s.book.lineCount) return false;
    const std::size_t mark = s.book.textBlock.rfind(static_cast<char>(kPageMark));
    return mark != std::string::npos && mark >= static_cast<std::size_t>(s.book.lineIndex[static_cast<std::size_t>(k)]) &&
           mark < static_cast<std::size_t>(s.book.lineIndex[static_cast<std::size_t>(k + 1)] - 1);
}

void turnPageCounter(Session& s, bool backward) {
    // The counter moves from one edge of the window to the other. The two
    // edges lie on different pages when the bottom line's place in its page
    // is above the window's height, or when the bottom line is a page-mark
    // line, which counts with the next page going forward.
    if (backward && lastMarkAtOrAboveBottom(s)) return;
    if (s.view.pageLine < windowLines(s) || s.view.pageLine == kLinesPerPage) {
        s.view.pageNumber = static_cast<std::int16_t>(s.view.pageNumber + (backward ? -1 : 1));
    }
}

}  // namespace rtaf
