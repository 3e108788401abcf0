#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reader_fixture.h"
#include "session/chapter_table.h"

namespace rtaf {
namespace {

using SessionTest = testing::ReaderTest;

TEST_F(SessionTest, InitialiseGivesStartValuesWhateverCameBefore) {
    session.windowBottom = 25;
    session.chapterNumber = 7;
    session.pageLine = 44;
    session.reloadBlock = false;
    session.monoFlag = true;
    session.redrawPage = true;
    session.keyLegend = "changed";
    session.amPm = "pm ";
    session.readerName = "Somebody";
    session.jumpOffset = 123;
    session.lineIndex[5] = 99;
    session.savedRows.assign(3, "abc");
    session.alertRowCopy = "left over";

    initialiseSession(session);

    EXPECT_EQ(session.windowTop, 2);
    EXPECT_EQ(session.windowBottom, 24);
    EXPECT_EQ(session.windowLeft, 1);
    EXPECT_EQ(session.windowRight, 80);
    EXPECT_EQ(session.chapterNumber, 0);
    EXPECT_EQ(session.pageNumber, 1);
    EXPECT_EQ(session.pageLine, 1);
    EXPECT_EQ(session.linesToDraw, 26);
    EXPECT_EQ(session.nextLine, 1);
    EXPECT_EQ(session.textStart, 19080);
    EXPECT_EQ(session.blockSize, 20000);
    EXPECT_EQ(session.jumpOffset, 0);
    EXPECT_EQ(session.positionOffset, 0);
    EXPECT_EQ(session.reloadBlock.value(), -1);
    for (Flag f : {session.monoFlag, session.quietFlag, session.redrawPage, session.bookmarkFound,
                   session.resumeAtBookmark, session.movingBack})
        EXPECT_EQ(f.value(), 0);
    EXPECT_EQ(session.keyLegend,
              "    F1=HELP  F2=TOOLS   F3=ToC  F4=REF'S  F5=INDEX  F6=INFO  Q=QUIT  ");
    EXPECT_EQ(session.amPm, "am ");
    EXPECT_EQ(session.readerName, "");
    EXPECT_EQ(session.readerNameLength, 0);
    EXPECT_EQ(session.alertRowCopy, "");
    EXPECT_TRUE(std::all_of(session.lineIndex.begin(), session.lineIndex.end(),
                            [](std::int32_t v) { return v == 0; }));
    EXPECT_EQ(session.savedRows, std::vector<std::string>(25));  // rows 0..24, all empty
    EXPECT_EQ(session.viewerLines, std::vector<std::string>(2));
}

TEST_F(SessionTest, ColourNumbersAddUpToTheBrightAndBlinkingColours) {
    const SessionState& s = session;
    struct Case {
        const char* what;
        int sum;
        int expected;
    } cases[] = {
        {"bright white", s.colBright + s.colWhite, 15},
        {"bright red", s.colBright + s.colRed, 12},
        {"blinking bright white", s.colBlink + s.colBright + s.colWhite, 31},
        {"dark grey", s.colGrey + s.colBlack, 8},
        {"blinking black", s.colBlink + s.colBlack, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sum, c.expected) << c.what;
}

TEST_F(SessionTest, ChapterTableRowsComeFromTheStoreInColumnOrder) {
    const auto& table = session.chapterTable;
    // Row 0 stands for the text before the first chapter and repeats chapter 1.
    EXPECT_EQ(table[0].title, table[1].title);
    EXPECT_FALSE(table[1].title.empty());
    EXPECT_EQ(table[0].numberText, "1");
    EXPECT_EQ(table[0].startPage, "1");
    EXPECT_EQ(table[24].title, "REFERENCES");
    EXPECT_EQ(table[24].numberText, "");
    EXPECT_EQ(table[24].startPage, "195");

    const char* startPages[kChapterRows] = {
        "1",  "1",  "7",   "11",  "15",  "21",  "29",  "39",  "51",  "59",  "65",  "71", "81",
        "91", "99", "109", "115", "121", "129", "137", "151", "161", "179", "185", "195"};
    for (int row = 1; row < kChapterRows; ++row) {
        SCOPED_TRACE(row);
        const ChapterRow& r = table[static_cast<std::size_t>(row)];
        EXPECT_EQ(r.startPage, startPages[row]);
        if (row <= 23) {
            EXPECT_EQ(r.numberText, std::to_string(row));
        }
        EXPECT_FALSE(r.title.empty());
    }
}

TEST(CommandHelp, TwelveLinesOfFortyEightWithQuotedOptionWords) {
    const auto lines = commandHelpLines();
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 48u) << "line " << i + 1 << ": [" << lines[i] << "]";
    // A grave accent before the option word, an apostrophe after it.
    EXPECT_NE(lines[1].find("`MONO'"), std::string_view::npos) << lines[1];
    EXPECT_NE(lines[2].find("`NS'"), std::string_view::npos) << lines[2];
}

}  // namespace
}  // namespace rtaf
