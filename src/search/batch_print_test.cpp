/*
 * Runs printWholeBook against the reader fixture's folder and virtual machine and checks the
 * ProgramEnd it throws: status 0 with every line printed for a good book, and a failing status
 * with a message for a missing or unusable book or a failing printer.
 */
#include "search/batch_print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/program_end.h"
#include "reader_fixture.h"

namespace rtaf {
namespace {

class BatchPrintTest : public testing::ReaderTest {
protected:
    // Returns the ProgramEnd the call throws; a normal return is recorded as a test failure.
    ProgramEnd print() {
        try {
            printWholeBook(session);
        } catch (const ProgramEnd& end) {
            return end;
        }
        ADD_FAILURE() << "printing did not end the run";
        return {};
    }
};

TEST_F(BatchPrintTest, PrintsEveryLineUnchangedIncludingMarksAndAnUnendedLastLine) {
    // The literals are split after each hex escape, which would otherwise take the following hex
    // digits into it; a lone CR ends a line just as CR LF does.
    const std::string book = "first\r\n\x80" "CHAPTER\r\n" + std::string(36, ' ') + "\x9e" "12\r\nlone\rlast";
    folder.write("TafTxt.DAT", book);  // found whatever the case of its name
    const ProgramEnd end = print();
    EXPECT_EQ(end.status, 0);
    const std::vector<std::string> expected = {"first", "\x80" "CHAPTER", std::string(36, ' ') + "\x9e" "12",
                                               "lone", "last"};
    EXPECT_EQ(vm.printedLines(), expected);
}

TEST_F(BatchPrintTest, MissingBookOrFailingPrinterEndsWithAMessage) {
    ProgramEnd end = print();
    EXPECT_NE(end.status, 0);
    EXPECT_NE(end.message.find("taftxt.dat"), std::string::npos);

    // Neither may hang the run or be read without end.
    for (const bool fifo : {false, true}) {
        if (fifo) {
            ASSERT_EQ(mkfifo((folder / "taftxt.dat").c_str(), 0644), 0);
        } else {
            // A link to an endless device stands for a book whose reading would never reach an
            // end.
            std::filesystem::create_symlink("/dev/zero", folder / "taftxt.dat");
        }
        end = print();
        EXPECT_EQ(end.status, 1) << fifo;
        EXPECT_NE(end.message.find("taftxt.dat: it is not a regular file"), std::string::npos)
            << end.message;
        std::filesystem::remove(folder / "taftxt.dat");
    }

    folder.write("taftxt.dat", "a\r\nb\r\n");
    vm.setPrinterFailure("printer out of paper");
    end = print();
    EXPECT_NE(end.status, 0);
    EXPECT_NE(end.message.find("printer out of paper"), std::string::npos);
}

}  // namespace
}  // namespace rtaf
