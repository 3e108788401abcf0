#include "book/chapter_table.h"

#include <gtest/gtest.h>

#include <string>

#include "book/book.h"
#include "core/number_text.h"

namespace rtaf {
namespace {

// The table as the header and the go-tos rely on it: row 0 stands for the
// text before the first chapter mark and repeats chapter 1, the chapters are
// numbered in order with rising start pages, and the references come last,
// without a number.
TEST(ChapterTable, RowsComeFromTheStoreInColumnOrder) {
    Book book;
    book.reset();
    const auto& table = book.chapterTable;
    EXPECT_EQ(table[0].title, table[1].title);
    EXPECT_EQ(table[0].numberText, table[1].numberText);
    EXPECT_EQ(table[0].startPage, table[1].startPage);
    for (int row = 1; row < kReferencesRow; ++row) {
        SCOPED_TRACE(row);
        const ChapterRow& r = table[static_cast<std::size_t>(row)];
        EXPECT_FALSE(r.title.empty());
        EXPECT_EQ(r.numberText, std::to_string(row));
        EXPECT_LT(numericValue(r.startPage), numericValue(table[static_cast<std::size_t>(row + 1)].startPage));
    }
    EXPECT_EQ(table[kReferencesRow].title, "REFERENCES");
    EXPECT_EQ(table[kReferencesRow].numberText, "");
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
