#include "bookmarks/bookmark_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "reader_fixture.h"
#include "screen/number_text.h"
#include "screen/output.h"

namespace rtaf {
namespace {

class BookmarkTest : public testing::ReaderTest {
protected:
    void nameReader(const std::string& name) {
        session.readerName = name;
        session.readerNameLength = static_cast<std::int16_t>(name.size());
    }
    bool save(int chapter, int page, int line, std::int32_t position, std::string* error = nullptr) {
        std::string message;
        const bool ok = saveBookmark(session, position, numberText(chapter), numberText(page),
                                     numberText(line), message);
        if (error) *error = message;
        return ok;
    }
    std::string record(const std::string& name, int chapter, int page, int line, int position) {
        return encodeBookmark({name, numberText(chapter), numberText(page), numberText(line),
                               numberText(position)});
    }
};

TEST_F(BookmarkTest, RecordLayoutIsByteForByte) {
    EXPECT_EQ(record("Sample", 3, 45, 12, 660),
              "Sample    " " 3    " " 45   " " 12    " " 660   ");
    EXPECT_EQ(encodeBookmark({"Abcdefghijkl", "", "", "", " 12345678"}).substr(0, 10), "Abcdefghij");
    EXPECT_EQ(encodeBookmark({"A", "", "", "", " 12345678"}).substr(29), " 123456");
}

TEST_F(BookmarkTest, SaveThenLoadComesBackWithTheAdjustments) {
    restoreWindow(session);
    nameReader("Sample");
    ASSERT_TRUE(save(3, 45, 12, 900));
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Sample", 3, 45, 12, 660));
    EXPECT_NE(row(24).find("Saving..."), std::string::npos);
    EXPECT_NE(row(23).find("Locating Book Mark at  3: 45"), std::string::npos);

    initialiseSession(session);
    nameReader("Sample");
    loadBookmark(session);
    EXPECT_TRUE(session.bookmarkFound);
    EXPECT_EQ(session.chapterNumber, 3);
    EXPECT_EQ(session.pageNumber, 45);
    EXPECT_EQ(session.pageLine, 2);
    EXPECT_EQ(session.positionOffset, 660);
    EXPECT_EQ(session.bookmarkRecord, 1);

    folder.write(kBookmarkFileName, record("Sample", 1, 2, 4, 100));
    loadBookmark(session);
    EXPECT_EQ(session.pageLine, -6);
}

TEST_F(BookmarkTest, PrefixMatchAndOverwriteInPlace) {
    folder.write(kBookmarkFileName, record("Other", 1, 1, 1, 1) + record("Sampler", 5, 6, 17, 1000));
    nameReader("Sam");
    loadBookmark(session);
    EXPECT_EQ(session.bookmarkRecord, 2);
    EXPECT_EQ(session.chapterNumber, 5);
    ASSERT_TRUE(save(7, 8, 9, 2000));
    EXPECT_EQ(folder.read(kBookmarkFileName),
              record("Other", 1, 1, 1, 1) + record("Sam", 7, 8, 9, 1760));
}

TEST_F(BookmarkTest, LongNamesAreFoundAgain) {
    nameReader("Bartholomew");
    ASSERT_TRUE(save(1, 2, 3, 5000));
    for (int run = 0; run < 2; ++run) {
        initialiseSession(session);
        nameReader("Bartholomew");
        loadBookmark(session);
        ASSERT_TRUE(session.bookmarkFound);
        ASSERT_TRUE(save(1, 2, 3, 6000));
    }
    EXPECT_EQ(folder.read(kBookmarkFileName).size(), 36u);
}

TEST_F(BookmarkTest, DamagedFileKeepsItsRecordsAndAShortTailIsIgnored) {
    const std::string damaged = record("Ida", 1, 1, 11, 5) + std::string("Sample  3");
    folder.write(kBookmarkFileName, damaged);  // 45 bytes
    nameReader("Sample");
    loadBookmark(session);
    EXPECT_FALSE(session.bookmarkFound);
    ASSERT_TRUE(save(2, 3, 4, 1240));
    // 45 / 36 rounds to 1: the new record is record 2, over the damaged tail.
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Ida", 1, 1, 11, 5) + record("Sample", 2, 3, 4, 1000));
}

TEST_F(BookmarkTest, NoFileIsCreatedEmptyAndAFailedSaveSaysSo) {
    nameReader("Sample");
    loadBookmark(session);
    EXPECT_FALSE(session.bookmarkFound);
    EXPECT_TRUE(std::filesystem::exists(folder / kBookmarkFileName));
    EXPECT_EQ(folder.read(kBookmarkFileName), "");


    // A full disk, made with a file-size limit in a child process: the save
    // says it failed and the records already there are intact.
    folder.write(kBookmarkFileName, record("Ida", 1, 1, 11, 5));
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{36, 36};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = save(2, 3, 4, 1240, &error);
        _exit(!ok && error.find("TAFINI.DAT") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Ida", 1, 1, 11, 5));
}

TEST_F(BookmarkTest, ReadersSavingAtOnceKeepEveryRecord) {
    constexpr int kReaders = 12;
    std::vector<pid_t> children;
    for (int i = 0; i < kReaders; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            VirtualMachine machine;
            Session s(machine, folder.path());
            initialiseSession(s);
            // Names that are no prefix of one another: a name matches every
            // stored name it begins.
            s.readerName = std::string("Reader") + static_cast<char>('a' + i);
            s.readerNameLength = static_cast<std::int16_t>(s.readerName.size());
            loadBookmark(s);
            std::string error;
            const bool ok = saveBookmark(s, 1000 + i, " 1", " 2", " 3", error);
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string file = folder.read(kBookmarkFileName);
    ASSERT_EQ(file.size(), 36u * kReaders);
    for (int i = 0; i < kReaders; ++i) {
        EXPECT_NE(file.find(record(std::string("Reader") + static_cast<char>('a' + i), 1, 2, 3, 760 + i)),
                  std::string::npos) << i;
    }
}

}  // namespace
}  // namespace rtaf
