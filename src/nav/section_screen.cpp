#include "nav/section_screen.h"

#include <cerrno>

#include "book/book_file.h"
#include "book/data_files.h"
#include "core/number_text.h"
#include "core/program_end.h"
#include "platform/file.h"
#include "platform/key_codes.h"
#include "reading/block_loading.h"
#include "reading/line_render.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/display.h"
#include "ui/output.h"
#include "ui/regions.h"

namespace rtaf {

namespace {

constexpr SectionRow kSections[] = {
    {3, "TABLE OF CONTENTS", "     F3 to return...", 2158, 17665, 11},
    {4, "REFERENCES", "     F4 to return...", 468853, 21890, 195},
    {5, "INDEX", "     F5 to return...", 493504, 10000, 209},
};

// One visit to a section screen.
class SectionView {
public:
    SectionView(Session& s, const SectionRow& row, File file)
        : s_(s), row_(row), file_(std::move(file)), page_(row.firstPage) {}

    void readStretch(std::int64_t from) {
        readBookBytes(file_.get(), from, row_.readLength, s_.book.textBlock);
        stretchStart_ = from;
        scan_ = 1;
        atFileEnd_ = static_cast<std::int64_t>(s_.book.textBlock.size()) < row_.readLength;
    }

    // Shows n more lines; past the end of the book file nothing more is shown.
    void showLines(int n) {
        holdClockEvent(s_.traps);
        for (int i = 0; i < n && !finished_; ++i) showLine();
        releaseClockEvent(s_.traps);
    }

private:
    void showLine() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string& held = s_.book.textBlock;
            const auto from = static_cast<std::size_t>(scan_ - 1);
            const std::size_t cr = from < held.size() ? held.find('\r', from) : std::string::npos;
            if (cr != std::string::npos) {
                showLineEndingAt(from, cr);
                return;
            }
            if (atFileEnd_) {
                // The last bytes of the book, without a line end, are still a line.
                const bool hasText = from < held.size() &&
                    held.find_first_not_of("\r\n", from) != std::string::npos;
                if (hasText) showLineEndingAt(from, held.size());
                finished_ = true;
                return;
            }
            // The last line end of a full read lay too early: read on from the
            // first byte not yet shown. A stretch with no line end at all
            // cannot be shown line by line.
            if (from == 0) break;
            readStretch(stretchStart_ + static_cast<std::int64_t>(from));
        }
        finished_ = true;
    }

    // Shows the held bytes [from, end), end being the line end's 0-based index.
    void showLineEndingAt(std::size_t from, std::size_t end) {
        const std::string& held = s_.book.textBlock;
        std::string line;
        for (std::size_t p = from; p < end; ++p) {
            const auto byte = static_cast<unsigned char>(held[p]);
            if (byte >= 32 && byte <= 125) {
                line.push_back(static_cast<char>(byte));
            } else if (byte == kPageMark) {
                ++page_;
                lineCount_ = 0;
            }
        }
        drawLine(line);
        const auto e = static_cast<std::int64_t>(end + 1);  // 1-based position of the line end
        if (!atFileEnd_ && e > row_.readLength - 80) {
            readStretch(stretchStart_ + e);
        } else {
            scan_ = e + 1;
        }
        ++lineCount_;
        showPageLine(s_.display, numberText(page_), numberText(lineCount_));
    }

    void drawLine(std::string& line) {
        const std::uint8_t attr = s_.display.screen.at(s_.display.windowBottom, 1).attr;
        scrollWindow(s_.display, kWindowTop, kWindowLeft, s_.display.windowBottom, kWindowRight, 1, attr);
        // A line wider than the window is cut at its edge, never wrapped.
        if (line.size() > 80) line.resize(80);
        printAt(s_.display, line, s_.display.windowBottom, 1);
    }

    Session& s_;
    const SectionRow& row_;
    File file_;
    std::int64_t stretchStart_ = 0;
    std::int64_t scan_ = 1;
    int page_;
    int lineCount_ = 0;
    bool atFileEnd_ = false;
    bool finished_ = false;
};

}  // namespace

const SectionRow& sectionRow(int sectionKey) {
    if (sectionKey == 3) return kSections[0];
    if (sectionKey == 4) return kSections[1];
    return kSections[2];
}

void showSectionScreen(Session& s, int sectionKey) {
    lendTextBlock(s);
    File file = openBookCopy(s.dataFile(kBookFileName));
    const SectionRow& row = sectionRow(sectionKey);
    SectionView view(s, row, std::move(file));
    view.readStretch(row.firstByte);
    if (s.display.windowBottom == 24) showStatus(s.display, std::string(row.status));
    showChapter(s.display, row.title, "   ");
    view.showLines(s.display.windowBottom - 1);

    const std::uint8_t ownKey = static_cast<std::uint8_t>(scan::kF1 + row.key - 1);
    for (;;) {
        const std::string key = waitKey(s.traps);
        const auto last = static_cast<std::uint8_t>(key.back());
        if (key.size() == 1) {
            if (last == ' ' || last == chr::kEnter) {
                view.showLines(1);
            } else if (last == chr::kEsc) {
                break;
            } else {
                refuseKey(s.display, std::string("Can't use ` ") + key + " ' key...");
            }
            continue;
        }
        if (last == scan::kDown) {
            view.showLines(1);
        } else if (last == scan::kPgDn) {
            view.showLines(s.display.windowBottom - 1);
        } else if (last == scan::kUp || last == scan::kPgUp) {
            refuseKey(s.display, "This Key not programmed in Beta version");
        } else if (last == ownKey) {
            break;
        } else {
            refuseKey(s.display, "Can't use that key.");
        }
    }

    lendTextBlock(s);
    // Leaving a section screen draws no line of the book, whatever a key
    // cut short before it asked for.
    s.display.redrawPage = false;
    hideCursor(s.display);
    restoreWindow(s.display);
    s.display.screen.setCursor(s.display.windowBottom, 1);
    s.display.screen.newLine();
    printAt(s.display, "Any key... ", s.display.windowBottom, 5);
}

}  // namespace rtaf
