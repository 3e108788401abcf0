#include "bookmarks/bookmark_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "book/data_files.h"
#include "bookmarks/quit_dialog.h"
#include "core/number_text.h"
#include "reader_fixture.h"
#include "ui/output.h"

namespace rtaf {
namespace {

class BookmarkTest : public testing::ReaderTest {
protected:
    void nameReader(const std::string& name) {
        session.record.readerName = name;
        session.record.readerNameLength = static_cast<std::int16_t>(name.size());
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
    restoreWindow(session.display);
    nameReader("Sample");
    ASSERT_TRUE(save(3, 45, 12, 900));
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Sample", 3, 45, 12, 660));

    initialiseSession(session);
    nameReader("Sample");
    loadBookmark(session);
    EXPECT_TRUE(session.record.bookmarkFound);
    EXPECT_EQ(session.view.chapterNumber, 3);
    EXPECT_EQ(session.view.pageNumber, 45);
    EXPECT_EQ(session.view.pageLine, 2);
    EXPECT_EQ(session.view.positionOffset, 660);
    EXPECT_EQ(session.record.bookmarkRecord, 1);

    folder.write(kBookmarkFileName, record("Sample", 1, 2, 4, 100));
    loadBookmark(session);
    EXPECT_EQ(session.view.pageLine, -6);
}

// A reader matches only a record stored under their own name: a name that
// begins another name must neither take its place nor overwrite it.
TEST_F(BookmarkTest, AReaderFindsOnlyTheirOwnName) {
    const std::string sampler = record("Sampler", 5, 6, 17, 1000);
    const std::string sam = record("Sam", 2, 3, 14, 500);
    const struct Case {
        std::string file;
        std::string reader;
        int found;  // the record number, 0 for none
    } cases[] = {
        {sampler, "Sam", 0},
        {sam, "Sampler", 0},
        {sampler + sam, "Sam", 2},
        {sam + sampler, "Sampler", 2},
        {record("Bartholomew", 1, 2, 13, 3000), "Bartholomew", 1},  // both cut to the field
        {record("Bartholomew", 1, 2, 13, 3000), "Bartholome", 1},
        {record("Bartholome", 1, 2, 13, 3000), "Bartholomew", 1},
    };
    for (const Case& c : cases) {
        initialiseSession(session);
        folder.write(kBookmarkFileName, c.file);
        nameReader(c.reader);
        EXPECT_EQ(loadBookmark(session), "") << c.reader;
        EXPECT_EQ(session.record.bookmarkFound, c.found != 0) << c.reader;
        EXPECT_EQ(session.record.bookmarkRecord, c.found) << c.reader;
    }

    initialiseSession(session);
    folder.write(kBookmarkFileName, record("Other", 1, 1, 11, 1) + sampler);
    nameReader("Sam");
    loadBookmark(session);
    ASSERT_TRUE(save(7, 8, 9, 2000));
    EXPECT_EQ(folder.read(kBookmarkFileName),
              record("Other", 1, 1, 11, 1) + sampler + record("Sam", 7, 8, 9, 1760));
}

TEST_F(BookmarkTest, LongNamesAreFoundAgain) {
    nameReader("Bartholomew");
    ASSERT_TRUE(save(1, 2, 3, 5000));
    for (int run = 0; run < 2; ++run) {
        initialiseSession(session);
        nameReader("Bartholomew");
        loadBookmark(session);
        ASSERT_TRUE(session.record.bookmarkFound);
        ASSERT_TRUE(save(1, 2, 3, 6000));
    }
    EXPECT_EQ(folder.read(kBookmarkFileName).size(), 36u);
}

// A torn tail (a save cut short by an older version) is no record: it never
// matches, and a new record goes over it at the next record boundary.
TEST_F(BookmarkTest, ATornTailNeitherMatchesNorShadowsARecord) {
    const std::string ida = record("Ida", 1, 1, 11, 5);
    const std::string sample = record("Sample", 4, 5, 16, 800);
    const std::string torn = record("Sample", 9, 9, 19, 9).substr(0, 20);
    const struct Case {
        const char* name;
        std::string file;
        int found;
        std::string after;  // the file after Sample saves
    } cases[] = {
        {"a short tail", ida + torn, 0, ida + record("Sample", 2, 3, 4, 1000)},
        {"a tail of more than half a record", ida + ida + torn, 0,
         ida + ida + record("Sample", 2, 3, 4, 1000)},
        // An older save past a torn tail left a hole of NULs behind it.
        {"a tail in front of a hole", ida + torn + std::string(16, '\0') + sample, 3,
         ida + torn + std::string(16, '\0') + record("Sample", 2, 3, 4, 1000)},
    };
    for (const Case& c : cases) {
        initialiseSession(session);
        folder.write(kBookmarkFileName, c.file);
        nameReader("Sample");
        loadBookmark(session);
        EXPECT_EQ(session.record.bookmarkRecord, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(session.view.chapterNumber, 4) << c.name;
        }
        ASSERT_TRUE(save(2, 3, 4, 1240)) << c.name;
        EXPECT_EQ(folder.read(kBookmarkFileName), c.after) << c.name;
    }
}

// A full disk, made with a file-size limit in a child process: the save says
// it failed, and a record that went in part is cut off again, so the file
// keeps its whole records and nothing else.
TEST_F(BookmarkTest, AFailedSaveSaysSoAndLeavesWholeRecords) {
    const std::string ida = record("Ida", 1, 1, 11, 5);
    for (const rlim_t limit : {36, 50}) {  // nothing of the record fits, or part of it
        folder.write(kBookmarkFileName, ida);
        const pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            nameReader("Sample");
            std::string error;
            const bool ok = save(2, 3, 4, 1240, &error);
            _exit(!ok && error.find("TAFINI.DAT") != std::string::npos ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << limit;
        EXPECT_EQ(folder.read(kBookmarkFileName), ida) << limit;
    }
}

// The record is on the disk before the messages and their pauses: a run
// ended inside them (a closed terminal, a TERM) keeps the bookmark.
TEST_F(BookmarkTest, TheQuitDialogWritesTheRecordBeforeAnyPause) {
    restoreWindow(session.display);
    nameReader("Sample");
    session.view.chapterNumber = 3;
    session.view.pageNumber = 45;
    session.view.pageLine = 12;
    session.view.positionOffset = 900;
    vm.pause(1);
    vm.pressKey('y');
    // Past the answer's echo (0.75 s), into the first message's pause (1 s).
    vm.setIdleAllowance(1.0);
    EXPECT_THROW(quitDialog(session), ScriptExhausted);
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Sample", 3, 45, 12, 660));
    EXPECT_NE(row(24).find("Locating Book Mark at  3: 45"), std::string::npos);
    EXPECT_EQ(session.record.bookmarkSaid, "Locating Book Mark at  3: 45\nSaving...");
}

// Only a save makes the file, and only a regular file of its own is used:
// a link would have the save write wherever it points.
TEST_F(BookmarkTest, OnlyASaveMakesTheFileAndOnlyARegularFileIsUsed) {
    nameReader("Sample");
    EXPECT_EQ(loadBookmark(session), "");
    EXPECT_FALSE(session.record.bookmarkFound);
    EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));

    folder.write("other.txt", "keep");
    std::filesystem::create_symlink("other.txt", folder / kBookmarkFileName);
    EXPECT_NE(loadBookmark(session).find("symbolic link"), std::string::npos);
    std::string error;
    EXPECT_FALSE(save(1, 2, 3, 5000, &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_EQ(folder.read("other.txt"), "keep");

    std::filesystem::remove(folder / kBookmarkFileName);
    ASSERT_EQ(mkfifo((folder / kBookmarkFileName).c_str(), 0644), 0);
    EXPECT_NE(loadBookmark(session).find("not a regular file"), std::string::npos);
    EXPECT_FALSE(save(1, 2, 3, 5000, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Another process holding the file locked is waited for a few seconds, not
// for ever; keys typed meanwhile stay typed.
TEST_F(BookmarkTest, ALockHeldElsewhereIsGivenUpOn) {
    folder.write(kBookmarkFileName, record("Sample", 4, 5, 16, 800));
    const int holder = ::open((folder / kBookmarkFileName).c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    restoreWindow(session.display);
    nameReader("Sample");
    vm.setIdleAllowance(60);
    vm.pause(1);
    vm.pressKey('j');
    EXPECT_NE(loadBookmark(session).find("in use"), std::string::npos);
    EXPECT_FALSE(session.record.bookmarkFound);
    EXPECT_EQ(readKey(session.traps), "j");
    std::string error;
    EXPECT_FALSE(save(1, 2, 3, 5000, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    ::close(holder);
    EXPECT_EQ(folder.read(kBookmarkFileName), record("Sample", 4, 5, 16, 800));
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
            s.record.readerName = std::string("Reader") + static_cast<char>('a' + i);
            s.record.readerNameLength = static_cast<std::int16_t>(s.record.readerName.size());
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
