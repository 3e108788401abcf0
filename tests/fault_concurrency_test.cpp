// Readers saving into one bookmark file while others are killed: a process
// that dies in the middle of a save, holding the lock or writing, leaves every
// other record intact and the file a whole number of records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <thread>

#include "book/data_files.h"
#include "bookmarks/bookmark_file.h"
#include "reader_fixture.h"

namespace rtaf {
namespace {

const std::string kRecords = encodeBookmark({"Ida", " 1", " 1", " 11", " 19000"}) +
                             encodeBookmark({"Tobias", " 2", " 30", " 12", " 40000"}) +
                             encodeBookmark({"Vane", " 3", " 45", " 20", " 60000"});

// One reader's save in a session of its own, as the quit dialog makes it.
bool saveAs(const std::filesystem::path& folder, const std::string& name, std::int32_t position,
            VirtualMachine& machine) {
    Session s(machine, folder);
    initialiseSession(s);
    s.record.readerName = name;
    s.record.readerNameLength = static_cast<std::int16_t>(name.size());
    loadBookmark(s);
    std::string error;
    return saveBookmark(s, position, " 1", " 2", " 3", error);
}

pid_t saveInChild(const std::filesystem::path& folder, const std::string& name,
                  std::int32_t position) {
    const pid_t pid = fork();
    if (pid == 0) {
        VirtualMachine machine;
        _exit(saveAs(folder, name, position, machine) ? 0 : 1);
    }
    return pid;
}

bool exitedWell(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FaultConcurrencyTest : public testing::ReaderTest {};

// A reader killed while it holds the lock, after its record is written: that
// record is whole, the readers waiting for the lock go on, and nothing is lost.
TEST_F(FaultConcurrencyTest, AReaderKilledHoldingTheLockLosesNobodysRecord) {
    folder.write(kBookmarkFileName, kRecords);
    const std::string killed = encodeBookmark({"Killed", " 1", " 2", " 3", " 99759"});
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t stuck = fork();
    if (stuck == 0) {
        // Takes the lock as a save does, adds its record, and stops for good.
        const int fd = ::open((folder.path() / kBookmarkFileName).c_str(), O_RDWR | O_APPEND);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(2);
        if (write(fd, killed.data(), killed.size()) != static_cast<ssize_t>(killed.size())) _exit(2);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        for (;;) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the lock is held now

    std::vector<pid_t> waiting;
    for (int i = 0; i < 4; ++i)
        waiting.push_back(saveInChild(folder.path(), "Waiting" + std::to_string(i), 20000 + i));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nobody got past the lock; the held reader's record is already safe.
    EXPECT_EQ(folder.read(kBookmarkFileName), kRecords + killed);
    kill(stuck, SIGKILL);
    waitpid(stuck, nullptr, 0);
    for (const pid_t pid : waiting) EXPECT_TRUE(exitedWell(pid));
    close(ready[0]);
    close(ready[1]);

    const std::string file = folder.read(kBookmarkFileName);
    ASSERT_EQ(file.size(), kRecords.size() + 5 * kBookmarkRecordSize);
    EXPECT_EQ(file.substr(0, kRecords.size() + killed.size()), kRecords + killed);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(file.find("Waiting" + std::to_string(i)), std::string::npos) << i;
}

// Readers saving over and over, killed at random moments: whatever instant a
// save is cut at, the records of others stay as they were and the file keeps
// whole records, each of them one some reader wrote.
TEST_F(FaultConcurrencyTest, ReadersKilledAtRandomMomentsLeaveTheFileWhole) {
    folder.write(kBookmarkFileName, kRecords);
    constexpr int kReaders = 6;
    std::mt19937 rng(5);
    std::set<std::string> names = {"Ida       ", "Tobias    ", "Vane      "};
    for (int round = 0; round < 8; ++round) {
        std::vector<pid_t> readers;
        for (int i = 0; i < kReaders; ++i) {
            const std::string name = 'R' + std::to_string(round) + "-" + std::to_string(i);
            names.insert(name + std::string(10 - name.size(), ' '));
            const pid_t pid = fork();
            if (pid == 0) {
                for (std::int32_t n = 0;; ++n) {
                    VirtualMachine machine;
                    saveAs(folder.path(), name, 20000 + n, machine);
                }
            }
            readers.push_back(pid);
        }
        for (const pid_t pid : readers) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : readers) waitpid(pid, nullptr, 0);

        const std::string file = folder.read(kBookmarkFileName);
        ASSERT_EQ(file.size() % kBookmarkRecordSize, 0u) << "round " << round;
        ASSERT_EQ(file.substr(0, kRecords.size()), kRecords) << "round " << round;
        std::set<std::string> seen;
        for (std::size_t at = 0; at < file.size(); at += kBookmarkRecordSize) {
            const std::string name = file.substr(at, 10);
            EXPECT_TRUE(names.count(name))
                << "record " << at / kBookmarkRecordSize + 1 << ": " << name;
            EXPECT_TRUE(seen.insert(name).second) << "two records for " << name;
        }
    }
}

}  // namespace
}  // namespace rtaf
