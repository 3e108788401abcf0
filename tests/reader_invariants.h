// What must hold of a running reader between any two keys, whatever keys came
// before and whatever its files hold. The key-stream fuzz test and the file
// fuzzers check these after every key; each check returns a description of
// the first broken rule, or an empty text when all is well.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book.h"
#include "book/data_files.h"
#include "bookmarks/bookmark_file.h"
#include "platform/text_screen.h"
#include "session/session.h"
#include "ui/display.h"

namespace rtaf::testing {

inline std::string brokenSessionRule(const Session& s) {
    const std::pair<const char*, Flag> flags[] = {
        {"monoFlag", s.display.monoFlag},       {"quietFlag", s.display.quietFlag},
        {"redrawPage", s.display.redrawPage},   {"bookmarkFound", s.record.bookmarkFound},
        {"reloadBlock", s.view.reloadBlock}, {"resumeAtBookmark", s.record.resumeAtBookmark},
        {"movingBack", s.view.movingBack},
    };
    for (const auto& [name, flag] : flags) {
        if (flag.value() != -1 && flag.value() != 0)
            return std::string(name) + " holds " + std::to_string(flag.value());
    }
    const TextScreen& screen = s.display.screen;
    if (screen.cursorRow() < 1 || screen.cursorRow() > TextScreen::kRows ||
        screen.cursorCol() < 1 || screen.cursorCol() > TextScreen::kCols + 1) {
        return "cursor off the screen at " + std::to_string(screen.cursorRow()) + "," +
               std::to_string(screen.cursorCol());
    }
    if (screen.windowTop() < 1 || screen.windowTop() > screen.windowBottom() ||
        screen.windowBottom() > TextScreen::kRows) {
        return "output window " + std::to_string(screen.windowTop()) + "-" +
               std::to_string(screen.windowBottom());
    }
    if (kWindowTop != 2 || (s.display.windowBottom != 24 && s.display.windowBottom != 25) || kWindowLeft != 1 ||
        kWindowRight != 80) {
        return "text window " + std::to_string(kWindowTop) + "-" + std::to_string(s.display.windowBottom) +
               " x " + std::to_string(kWindowLeft) + "-" + std::to_string(kWindowRight);
    }
    if (s.view.jumpOffset < 0) return "jumpOffset " + std::to_string(s.view.jumpOffset);
    if (s.book.lentBlockOffset < 0) return "lentBlockOffset " + std::to_string(s.book.lentBlockOffset);
    // A block was read from blockOffset: it never starts before the file's first byte.
    if (s.book.blockOffset < 0 || ((!s.book.textBlock.empty() || s.book.lineCount > 0) && s.book.blockOffset < 1))
        return "blockOffset " + std::to_string(s.book.blockOffset);
    // The text block is one buffer shared by the reading view and the screens
    // that borrow it; the longest stretch any of them reads is the references'.
    constexpr std::size_t kLongestRead = 21890;
    if (s.book.textBlock.size() >
        std::max<std::size_t>(kLongestRead, static_cast<std::size_t>(kBlockSize)))
        return "a text block of " + std::to_string(s.book.textBlock.size()) + " bytes";
    if (s.book.lineCount < 0 || s.book.lineCount > kLineIndexBound)
        return "lineCount " + std::to_string(s.book.lineCount);
    return {};
}

// Once the reading view has been set up (the first block is read after the
// header is drawn), the book's name stands at the left of the header row
// whatever happens below it.
inline std::string brokenHeaderRule(const Session& s) {
    if (s.book.blockOffset < 1) return {};
    const std::string header = s.display.screen.rowText(1).substr(0, 19);
    if (header != "    THE AMBER FOLIO") return "the header row reads \"" + header + "\"";
    return {};
}

// The reading view's rows, from the top of the text window to its bottom,
// show consecutive lines of the book as rendered (`shownLines`, one entry per
// line, cut at the window's edge); rows past the book's last line are blank.
// A book may repeat a line (blank lines, bare marks): every place where the
// top row's text stands is tried.
inline std::string brokenWindowRule(const Session& s, const std::vector<std::string>& shownLines) {
    auto shown = [](std::string_view text) {
        if (text.size() > TextScreen::kCols) text = text.substr(0, TextScreen::kCols);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        return text;
    };
    std::vector<std::string> rows;
    for (int row = kWindowTop; row <= s.display.windowBottom; ++row) rows.push_back(s.display.screen.rowText(row));
    std::string firstMismatch;
    for (std::size_t k = 0; k < shownLines.size(); ++k) {
        if (shown(shownLines[k]) != shown(rows[0])) continue;
        std::size_t r = 1;
        for (; r < rows.size(); ++r) {
            const std::string_view expected =
                k + r < shownLines.size() ? shown(shownLines[k + r]) : std::string_view();
            if (shown(rows[r]) != expected) break;
        }
        if (r == rows.size()) return {};
        if (firstMismatch.empty()) {
            const std::string_view expected =
                k + r < shownLines.size() ? shown(shownLines[k + r]) : std::string_view();
            firstMismatch = "row " + std::to_string(kWindowTop + static_cast<int>(r)) + " shows \"" +
                            std::string(shown(rows[r])) + "\" where \"" + std::string(expected) +
                            "\" belongs";
        }
    }
    if (firstMismatch.empty())
        return "the top row shows no line of the book: \"" + std::string(shown(rows[0])) + "\"";
    return firstMismatch;
}

// The header's page field names a page of the book (1 to `pages`).
inline std::string brokenHeaderPageRule(const Session& s, int pages) {
    const std::string field = s.display.screen.rowText(1).substr(59, 5);
    int page = 0;
    for (char c : field) {
        if (c >= '0' && c <= '9') page = page * 10 + (c - '0');
    }
    if (page < 1 || page > pages) return "the header names page \"" + field + "\"";
    return {};
}

// The bookmark file, when there is one, holds whole 36-byte records.
inline std::string brokenBookmarkFileRule(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat((folder / kBookmarkFileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    if (info.st_size % kBookmarkRecordSize != 0)
        return std::string(kBookmarkFileName) + " is " + std::to_string(info.st_size) +
               " bytes long";
    return {};
}

}  // namespace rtaf::testing
