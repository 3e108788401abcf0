#include "book/page_locator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rtaf {
namespace {

const char kMark = static_cast<char>(158);

// A page-mark line: blanks, the mark byte, the page's digits.
std::string markLine(int blanks, const std::string& digits) {
    return std::string(static_cast<std::size_t>(blanks), ' ') + kMark + digits + "\r\n";
}

TEST(LocatePage, ReadsPageAndLineFromTheMarksAroundTheMatch) {
    // Pattern "ABC": a mark counts behind at least two blanks.
    const std::string page7 = markLine(4, "7");
    const std::string page8 = markLine(4, "8") + "next";
    const std::string body = "one\r\ntwo ABC\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> textBegins;
        bool reachesEnd;
        PageLocation expected;
    } cases[] = {
        {"both marks", page7 + body + page8, {}, false, {8, 2}},
        {"closing mark out of reach", page7 + body + "three", {}, false, {8, 2}},
        {"opening mark out of reach", body + page8, {}, false, {8, std::nullopt}},
        {"no mark between the text start and the match", "\r\n" + body + page8, 0, false, {8, 2}},
        {"marks before the text start are the front matter's", page7 + "\r\n" + body + page8,
         page7.size(), false, {8, 2}},
        {"no mark in reach at all", body + "three", {}, false, {}},
        {"closing number cut by the end of what is held", page7 + body + "    " + kMark + "1", {},
         false, {8, 2}},
        {"closing number at the end of the book file", body + "    " + kMark + "12", {}, true,
         {12, std::nullopt}},
        {"too few blanks before a mark", " " + std::string(1, kMark) + "7\r\n" + body + page8, {},
         false, {8, std::nullopt}},
        {"digits gathered from the four bytes after the mark", page7 + body + "  " + kMark + "1x2\r\n",
         {}, false, {12, 2}},
    };
    for (const Case& c : cases) {
        const std::size_t hit = c.bytes.find("ABC");
        EXPECT_EQ(locatePage(c.bytes, hit, 3, c.textBegins, c.reachesEnd), c.expected) << c.name;
    }
}

TEST(LocatePage, FindsTheOpeningMarkHoweverFarBackItLies) {
    // A page far longer than the look-back windows: the mark is still found,
    // and the search for it ends.
    std::string bytes = markLine(10, "41");
    for (int i = 0; i < 400; ++i) bytes += "a line of text in a very long page\r\n";
    const std::size_t hit = bytes.size();
    bytes += "the WORD here\r\n" + markLine(10, "42");
    bytes += "more text";
    // The mark line's own line end, 400 lines, then the match's line.
    EXPECT_EQ(locatePage(bytes, bytes.find("WORD"), 4, {}, false), (PageLocation{42, 401}));
    EXPECT_EQ(hit, bytes.find("the WORD"));
}

TEST(LocatePage, APageMarkPatternStandsInsideItsOwnMark) {
    // The page go-to scans for the mark byte and the digits: the match's own
    // mark opens the count, so the line is 0.
    const std::string bytes = "text\r\n" + markLine(40, "5") + "more\r\n" + markLine(40, "6") + "on";
    const std::string pattern = std::string(1, kMark) + "5";
    EXPECT_EQ(locatePage(bytes, bytes.find(pattern), pattern.size(), {}, false), (PageLocation{6, 0}));
}

}  // namespace
}  // namespace rtaf
