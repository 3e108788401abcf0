// Data files that are missing, damaged or cannot be used, and a bookmark file
// that cannot be written: each gives a clear message, loses nothing that was
// there, and the reading goes on wherever it can.
//
// The tests run as root in CI, where permission bits do not bind; a file that
// cannot be read is made a folder of the same name, a bookmark that cannot be
// created a link into a folder that does not exist, and a full disk a limit
// on the size of files in a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/reader.h"
#include "book/data_files.h"
#include "bookmarks/bookmark_file.h"
#include "platform/key_codes.h"
#include "reader_fixture.h"

namespace rtaf {
namespace {

using testing::rstrip;

const std::string kRecords = encodeBookmark({"Ida", " 1", " 1", " 11", " 19000"}) +
                             encodeBookmark({"Tobias", " 2", " 30", " 12", " 40000"});

// Starts as a new reader, reads a little, looks at the help and the
// information, reads on, and quits saving the bookmark.
void readAndQuit(VirtualMachine& machine) {
    machine.setCommandTail("Sample");
    machine.pause(1);
    machine.pressKey('x');
    machine.pause(2);
    machine.pressExtended(scan::kPgDn);
    machine.pause(1);
    machine.pressExtended(scan::kF1);
    machine.pause(1);
    machine.pressKey(chr::kEsc);
    machine.pause(1);
    machine.pressExtended(scan::kF6);
    machine.pause(1);
    machine.pressKey(chr::kEsc);
    machine.pause(1);
    machine.pressExtended(scan::kPgDn);
    machine.pause(1);
    machine.pressKey(chr::kEsc);
    machine.pause(1);
    machine.pressKey('y');
}

class FaultFilesTest : public testing::ReaderTest {
  protected:
    FaultFilesTest() { folder.copySampleBook(); }
    void makeFolder(const std::string& name) {
        std::filesystem::remove_all(folder / name);
        std::filesystem::create_directory(folder / name);
    }
    void makeFifo(const std::string& name) {
        std::filesystem::remove_all(folder / name);
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0644), 0);
    }
    void linkToZero(const std::string& name) {
        std::filesystem::remove_all(folder / name);
        std::filesystem::create_symlink("/dev/zero", folder / name);
    }
};

struct Outcome {
    std::optional<ProgramEnd> end;
    std::vector<std::string> help;  // the viewer rows while it was open
    std::string pageAfterViewers;   // the first text row after paging on
};

// Runs the reader with readAndQuit's keys; notes what the help box showed.
Outcome runReading(const std::filesystem::path& folderPath) {
    VirtualMachine machine;
    Session s(machine, folderPath);
    Outcome outcome;
    int keys = 0;
    machine.setKeyObserver([&] {
        ++keys;
        if (keys == 4) {  // the Esc that closes the help
            for (int r = 8; r <= 17; ++r)
                outcome.help.push_back(rstrip(machine.row(r).substr(25, 29)));
        }
        if (keys == 8) outcome.pageAfterViewers = rstrip(machine.row(2));
    });
    readAndQuit(machine);
    try {
        outcome.end = runReader(s);
    } catch (const ScriptExhausted&) {
    }
    return outcome;
}

TEST_F(FaultFilesTest, FilesThatEndTheRunSayWhichAndWhy) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string message;
    } cases[] = {
        {"an empty book", [&] { folder.write("taftxt.dat", ""); },
         "taftxt.dat is too short (0 bytes)"},
        {"a book that ends before its text",
         [&] { folder.write("taftxt.dat", folder.read("taftxt.dat").substr(0, 19080)); },
         "taftxt.dat is too short (19080 bytes)"},
        // Where folders have no size (tmpfs) this was once told as a book too short.
        {"a book that is a folder", [&] { makeFolder("taftxt.dat"); }, "cannot read the book file"},
        {"no title file", [&] { std::filesystem::remove(folder / "taftitle.ovl"); },
         "cannot open the title file"},
        {"a title that is a folder", [&] { makeFolder("taftitle.ovl"); },
         "cannot read the title file"},
        // Neither may hang the start or be read without end.
        {"a book that is a FIFO", [&] { makeFifo("taftxt.dat"); },
         "taftxt.dat: it is not a regular file"},
        {"a title linked to an endless device", [&] { linkToZero("taftitle.ovl"); },
         "taftitle.ovl: it is not a regular file"},
    };
    for (const Case& c : cases) {
        for (const char* name : {"taftxt.dat", "taftitle.ovl"})
            std::filesystem::remove_all(folder / name);
        folder.copySampleBook();
        folder.write(kBookmarkFileName, kRecords);
        c.damage();
        const Outcome outcome = runReading(folder.path());
        ASSERT_TRUE(outcome.end.has_value()) << c.name;
        EXPECT_EQ(outcome.end->status, 1) << c.name;
        EXPECT_NE(outcome.end->message.find(c.message), std::string::npos)
            << c.name << ": " << outcome.end->message;
        EXPECT_EQ(folder.read(kBookmarkFileName), kRecords) << c.name;
    }
}

// The bookmark file is made by a save and by nothing else: a start that fails
// leaves no empty one behind.
TEST_F(FaultFilesTest, AFailedStartLeavesNoBookmarkFile) {
    folder.write("taftxt.dat", "");
    const Outcome outcome = runReading(folder.path());
    ASSERT_TRUE(outcome.end.has_value());
    EXPECT_EQ(outcome.end->status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));
}

TEST_F(FaultFilesTest, AViewerTextThatCannotBeReadIsToldInItsBoxAndReadingGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string shown;
    } cases[] = {
        {"no help text", [&] { std::filesystem::remove(folder / "tafhelp.txt"); },
         "tafhelp.txt is missing."},
        {"an empty help text", [&] { folder.write("tafhelp.txt", ""); }, "tafhelp.txt is empty."},
        {"a help text that is a folder", [&] { makeFolder("tafhelp.txt"); },
         "tafhelp.txt can't be read."},
        {"a help text that is a FIFO", [&] { makeFifo("tafhelp.txt"); },
         "tafhelp.txt can't be read."},
        {"a help text linked to an endless device", [&] { linkToZero("tafhelp.txt"); },
         "tafhelp.txt can't be read."},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder / "tafhelp.txt");
        folder.copySampleBook();
        folder.write(kBookmarkFileName, "");
        c.damage();
        const Outcome outcome = runReading(folder.path());
        ASSERT_EQ(outcome.help.size(), 10u) << c.name;
        EXPECT_EQ(outcome.help[1], "  " + c.shown) << c.name;
        EXPECT_NE(outcome.pageAfterViewers, "") << c.name;
        ASSERT_TRUE(outcome.end.has_value()) << c.name;
        EXPECT_EQ(outcome.end->status, 0) << c.name;
        EXPECT_EQ(folder.read(kBookmarkFileName).substr(0, 10), "Sample    ") << c.name;
    }
}

// The bookmark file cannot be made or written: the reader reads all the same,
// and the save on quitting says it failed, keeping every record there was.
TEST_F(FaultFilesTest, ABookmarkThatCannotBeSavedIsReportedAndNothingIsLost) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string message;
        std::string kept;  // the bookmark file's bytes afterwards, when it is a file
    } cases[] = {
        {"a bookmark file that is a folder", [&] { makeFolder(kBookmarkFileName); },
         "is not a regular file", ""},
        {"a bookmark file that is a link",
         [&] { std::filesystem::create_symlink("gone/TAFINI.DAT", folder / kBookmarkFileName); },
         "is a symbolic link", ""},
        {"a bookmark file that is a FIFO",
         [&] { ASSERT_EQ(mkfifo((folder / kBookmarkFileName).c_str(), 0644), 0); },
         "is not a regular file", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder / kBookmarkFileName);
        c.damage();
        const Outcome outcome = runReading(folder.path());
        EXPECT_NE(outcome.pageAfterViewers, "") << c.name;
        ASSERT_TRUE(outcome.end.has_value()) << c.name;
        EXPECT_EQ(outcome.end->status, 1) << c.name;
        EXPECT_NE(outcome.end->message.find("the bookmark was not saved"), std::string::npos)
            << c.name;
        EXPECT_NE(outcome.end->message.find(c.message), std::string::npos)
            << c.name << ": " << outcome.end->message;
    }
}

// A full disk, made with a limit on the size of files in a child process:
// the new record does not fit, the save says so, the records stay.
TEST_F(FaultFilesTest, AFullDiskWhileSavingKeepsEveryRecord) {
    folder.write(kBookmarkFileName, kRecords);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = kRecords.size();
        rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        const Outcome outcome = runReading(folder.path());
        const bool told =
            outcome.end && outcome.end->status == 1 &&
            outcome.end->message.find("the bookmark was not saved") != std::string::npos &&
            outcome.end->message.find("File too large") != std::string::npos;
        _exit(told && !outcome.pageAfterViewers.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder.read(kBookmarkFileName), kRecords);
}

// A book folder the reader may not write to (an installed book): the
// bookmarks go to the reader's state folder, made private by the first save,
// and are found there at the next start. Permissions do not bind root, so
// the folder is declared read-only through the session.
TEST_F(FaultFilesTest, BookmarksOfAReadOnlyBookFolderLiveInTheStateFolder) {
    const testing::ScratchFolder user;
    user.write("a-file", "");
    const std::string home = "HOME=" + (user / "home").string();
    const struct Case {
        const char* name;
        bool writable;
        std::vector<std::string> environment;
        std::filesystem::path file;  // where the bookmark is kept; empty: the save fails
        std::string failure;
    } cases[] = {
        {"XDG_STATE_HOME", false, {home, "XDG_STATE_HOME=" + (user / "state").string()},
         user / "state" / "rtaf" / kBookmarkFileName, ""},
        {"HOME", false, {home}, user / "home" / ".local" / "state" / "rtaf" / kBookmarkFileName, ""},
        {"a relative XDG_STATE_HOME", false, {"XDG_STATE_HOME=state", home},
         user / "home" / ".local" / "state" / "rtaf" / kBookmarkFileName, ""},
        {"a writable book folder", true, {home, "XDG_STATE_HOME=" + (user / "state").string()},
         folder / kBookmarkFileName, ""},
        {"neither", false, {}, {}, "neither XDG_STATE_HOME nor HOME"},
        {"a state folder that cannot be made", false, {"XDG_STATE_HOME=" + (user / "a-file").string()}, {},
         "cannot make the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* made : {"home", "state"}) std::filesystem::remove_all(user / made);
        std::filesystem::remove(folder / kBookmarkFileName);
        VirtualMachine machine;
        Session s(machine, folder.path());
        s.dataFolderWritable = c.writable;
        machine.setEnvironment(c.environment);
        readAndQuit(machine);
        std::optional<ProgramEnd> end;
        try {
            end = runReader(s);
        } catch (const ScriptExhausted&) {
        }
        ASSERT_TRUE(end.has_value());
        if (c.file.empty()) {
            EXPECT_EQ(end->status, 1);
            EXPECT_NE(end->message.find("the bookmark was not saved"), std::string::npos) << end->message;
            EXPECT_NE(end->message.find(c.failure), std::string::npos) << end->message;
            EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));
            continue;
        }
        EXPECT_EQ(end->status, 0) << end->message;
        ASSERT_TRUE(std::filesystem::exists(c.file));
        EXPECT_EQ(std::filesystem::file_size(c.file), static_cast<std::uintmax_t>(kBookmarkRecordSize));
        if (!c.writable) {
            EXPECT_FALSE(std::filesystem::exists(folder / kBookmarkFileName));
            EXPECT_EQ(std::filesystem::status(c.file.parent_path()).permissions(),
                      std::filesystem::perms::owner_all);
        }
        // The next start finds the bookmark where the save put it.
        VirtualMachine next;
        Session again(next, folder.path());
        initialiseSession(again);
        again.dataFolderWritable = c.writable;
        next.setEnvironment(c.environment);
        again.record.readerName = "Sample";
        EXPECT_EQ(loadBookmark(again), "");
        EXPECT_TRUE(again.record.bookmarkFound);
    }
}

}  // namespace
}  // namespace rtaf
