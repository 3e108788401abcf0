#include "bookmarks/bookmark_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "book/data_files.h"
#include "core/number_text.h"
#include "platform/user_folders.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/output.h"

namespace rtaf {

namespace {

constexpr std::size_t kNameWidth = 10;
constexpr int kChapterWidth = 6;
constexpr int kPageWidth = 6;
constexpr int kLineWidth = 7;
constexpr int kPositionWidth = 7;
constexpr std::int32_t kPositionBackOff = 240;
constexpr int kLineBackOff = 10;

std::string field(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// An open descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// How long a reader waits for a bookmark file that another reader holds
// locked, and how often it tries again meanwhile.
constexpr double kLockPatience = 5.0;
constexpr double kLockRetry = 0.1;

// Opens the bookmark file only when it is a regular file of its own: a link
// would make a save write wherever it points, and a FIFO or device would hang
// the reader. Returns -1 with the reason in `error`, naming the file `shown`;
// `missing` tells a file that is not there from one that cannot be used.
int openRegular(const std::filesystem::path& path, const std::string& shown, int flags,
                std::string& error, bool& missing) {
    missing = false;
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int reason = errno;
        missing = reason == ENOENT;
        if (reason == ELOOP) {
            error = shown + " is a symbolic link, not a regular file";
        } else if (reason == EISDIR || reason == ENXIO) {
            error = shown + " is not a regular file";
        } else {
            error = "cannot open " + shown + ": " + std::strerror(reason);
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = shown + " is not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits the time out, serving events (and so letting an end signal in) but
// leaving any typed keys in the type-ahead: a typed key must not turn the
// wait into a spin.
void pauseKeepingKeys(Session& s, double seconds) {
    const double until = s.machine.elapsed() + seconds;
    std::deque<KeyStroke> typed;
    auto& buffer = s.traps.typeAhead;
    while (s.machine.elapsed() < until) {
        typed.insert(typed.end(), buffer.begin(), buffer.end());
        buffer.clear();
        idleWait(s.traps, until - s.machine.elapsed());
    }
    typed.insert(typed.end(), buffer.begin(), buffer.end());
    buffer.swap(typed);
}

// Takes the lock within kLockPatience: another reader may hold it for ever
// (a stopped process), and giving up beats hanging. The other reader is a
// real process, so its lock is timed by the real clock even on a simulated
// machine, whose waits pass no real time.
bool lockWithin(Session& s, int fd, int operation) {
    using Clock = std::chrono::steady_clock;
    const auto retry = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kLockRetry));
    const auto giveUpAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kLockPatience));
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        if (Clock::now() >= giveUpAt) return false;
        const auto retryAt = Clock::now() + retry;
        pauseKeepingKeys(s, kLockRetry);
        std::this_thread::sleep_until(retryAt);
    }
}

std::string withoutPadding(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A number of a record as the reader's 16-bit counters hold it; false when it
// does not fit, rather than a wrapped value.
bool counterValue(const std::string& field, long long adjustment, std::int16_t& into) {
    const long long value = numericValue(field) + adjustment;
    if (value < INT16_MIN || value > INT16_MAX) return false;
    into = static_cast<std::int16_t>(value);
    return true;
}

bool writeAll(int fd, const std::string& bytes, off_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes `folder` and the folders above it that are missing, private to the
// user as a state folder should be.
bool makeFolders(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    if (!makeFolders(folder.parent_path(), error)) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string encodeBookmark(const BookmarkRecord& r) {
    return field(r.name, kNameWidth) + field(r.chapter, kChapterWidth) + field(r.page, kPageWidth) +
           field(r.line, kLineWidth) + field(r.position, kPositionWidth);
}

BookmarkRecord decodeBookmark(const std::string& bytes) {
    const std::string b = field(bytes, kBookmarkRecordSize);
    return {b.substr(0, 10), b.substr(10, 6), b.substr(16, 6), b.substr(22, 7), b.substr(29, 7)};
}

std::string loadBookmark(Session& s) {
    const auto path = bookmarkFilePath(s);
    if (path.empty()) return {};  // nowhere to keep bookmarks is found out by a save
    std::string error;
    bool missing = false;
    Descriptor file{openRegular(path, path.filename().string(), O_RDONLY, error, missing)};
    // No file yet is no fault: it is made by the first save.
    if (file.fd < 0) return missing ? std::string() : error;
    if (!lockWithin(s, file.fd, LOCK_SH)) {
        return path.filename().string() + " is in use elsewhere";
    }
    const std::string wanted = withoutPadding(s.record.readerName.substr(0, kNameWidth));
    std::string record(kBookmarkRecordSize, ' ');
    for (std::int32_t k = 1;; ++k) {
        const ssize_t got = ::pread(file.fd, record.data(), record.size(),
                                    static_cast<off_t>(k - 1) * kBookmarkRecordSize);
        // A torn last record, shorter than 36 bytes, holds no bookmark.
        if (got < kBookmarkRecordSize) break;
        // Nor does one with a NUL in it: text only ever pads with blanks, so
        // that is a torn tail an older save left in front of a hole.
        if (record.find('\0') != std::string::npos) continue;
        const BookmarkRecord r = decodeBookmark(record);
        if (withoutPadding(r.name) != wanted) continue;
        std::int16_t chapter = 0;
        std::int16_t page = 0;
        std::int16_t line = 0;
        if (counterValue(r.chapter, 0, chapter) && counterValue(r.page, 0, page) &&
            counterValue(r.line, -kLineBackOff, line)) {
            s.view.chapterNumber = chapter;
            s.view.pageNumber = page;
            s.view.pageLine = line;
            s.view.positionOffset = static_cast<std::int32_t>(numericValue(r.position));
        } else {
            // Numbers the counters cannot hold: the record's place is as
            // unusable as a position outside the book.
            s.view.positionOffset = 0;
        }
        s.record.bookmarkFound = true;
        s.record.bookmarkRecord = k;
        break;
    }
    return {};
}

bool saveBookmark(Session& s, std::int32_t position, const std::string& chapterText,
                  const std::string& pageText, const std::string& lineText, std::string& error) {
    const auto path = bookmarkFilePath(s);
    if (path.empty()) {
        error = "no folder for " + std::string(kBookmarkFileName) + ": " + s.dataFolder.string() +
                " cannot be written, and neither XDG_STATE_HOME nor HOME names a folder";
        return false;
    }
    if (!makeFolders(path.parent_path(), error)) return false;
    bool missing = false;
    Descriptor file{openRegular(path, path.string(), O_WRONLY | O_CREAT, error, missing)};
    if (file.fd < 0) return false;
    // Several readers may save into one file at once: the record number is
    // chosen and written under an exclusive lock.
    if (!lockWithin(s, file.fd, LOCK_EX)) {
        error = path.string() + " is in use elsewhere; gave up waiting for it";
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = std::string("cannot read ") + path.string() + ": " + std::strerror(errno);
        return false;
    }
    // A torn tail is no record: a new one goes over it, at a record boundary.
    const auto wholeRecords = static_cast<std::int32_t>(info.st_size / kBookmarkRecordSize);
    std::int32_t record = wholeRecords + 1;
    if (s.record.bookmarkFound && s.record.bookmarkRecord >= 1 && s.record.bookmarkRecord <= wholeRecords) {
        record = s.record.bookmarkRecord;
    }
    s.record.bookmarkRecord = record;
    const std::string bytes =
        encodeBookmark({s.record.readerName, chapterText, pageText, lineText,
                        numberText(static_cast<long long>(position) - kPositionBackOff)});

    // The record is safe on the disk before anything waits: a wait is where
    // an end signal gets in.
    const off_t at = static_cast<off_t>(record - 1) * kBookmarkRecordSize;
    if (!writeAll(file.fd, bytes, at) || ::fsync(file.fd) != 0) {
        const int reason = errno;
        // A new record that went in part is cut off again, so the file stays
        // whole records (a torn tail it was to replace goes with it).
        if (record > wholeRecords && ::ftruncate(file.fd, at) == 0) ::fsync(file.fd);
        error = std::string("cannot write ") + path.string() + ": " + std::strerror(reason);
        return false;
    }
    s.record.bookmarkPending = false;
    return true;
}

}  // namespace rtaf
