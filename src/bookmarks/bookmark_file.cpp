#include "bookmarks/bookmark_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "screen/alerts.h"
#include "screen/number_text.h"
#include "screen/output.h"
#include "session/session.h"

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

}  // namespace

std::string encodeBookmark(const BookmarkRecord& r) {
    return field(r.name, kNameWidth) + field(r.chapter, kChapterWidth) + field(r.page, kPageWidth) +
           field(r.line, kLineWidth) + field(r.position, kPositionWidth);
}

BookmarkRecord decodeBookmark(const std::string& bytes) {
    const std::string b = field(bytes, kBookmarkRecordSize);
    return {b.substr(0, 10), b.substr(10, 6), b.substr(16, 6), b.substr(22, 7), b.substr(29, 7)};
}

void loadBookmark(Session& s) {
    const auto path = s.dataFile(kBookmarkFileName);
    // A missing file is made empty now, so that the save finds the same file.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)};
    if (file.fd < 0) file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) return;  // no bookmark can be had; reading goes on
    ::flock(file.fd, LOCK_SH);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || info.st_size < 30) return;
    // A name longer than the field is compared on what the field can hold, so
    // its bookmark is found again instead of a new record at every save.
    const auto compared = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<int>(s.readerNameLength, 0)), kNameWidth);
    const std::string wanted = s.readerName.substr(0, compared);
    std::string record(kBookmarkRecordSize, ' ');
    for (std::int32_t k = 1;; ++k) {
        const ssize_t got = ::pread(file.fd, record.data(), record.size(),
                                    static_cast<off_t>(k - 1) * kBookmarkRecordSize);
        // A damaged last record shorter than 36 bytes holds no bookmark.
        if (got < kBookmarkRecordSize) break;
        if (wanted.size() == compared && record.compare(0, compared, wanted) == 0) {
            const BookmarkRecord r = decodeBookmark(record);
            s.chapterNumber = static_cast<std::int16_t>(numericValue(r.chapter));
            s.pageNumber = static_cast<std::int16_t>(numericValue(r.page));
            s.pageLine = static_cast<std::int16_t>(numericValue(r.line) - kLineBackOff);
            s.positionOffset = static_cast<std::int32_t>(numericValue(r.position));
            s.bookmarkFound = true;
            s.bookmarkRecord = k;
            break;
        }
    }
}

bool saveBookmark(Session& s, std::int32_t position, const std::string& chapterText,
                  const std::string& pageText, const std::string& lineText, std::string& error) {
    const auto path = s.dataFile(kBookmarkFileName);
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)};
    if (file.fd < 0) {
        error = std::string("cannot open ") + path.string() + ": " + std::strerror(errno);
        return false;
    }
    // Several readers may save into one file at once: the record number is
    // chosen and written under an exclusive lock.
    ::flock(file.fd, LOCK_EX);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = std::string("cannot read ") + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const auto n = static_cast<std::int32_t>(roundHalfEven(static_cast<double>(info.st_size) /
                                                           kBookmarkRecordSize));
    std::int32_t record = 1;
    if (info.st_size > 0) record = s.bookmarkFound ? s.bookmarkRecord : n + 1;
    s.bookmarkRecord = record;
    const std::string bytes =
        encodeBookmark({s.readerName, chapterText, pageText, lineText,
                        numberText(static_cast<long long>(position) - kPositionBackOff)});

    printAt(s, "Locating Book Mark at " + chapterText + ":" + pageText, s.windowBottom, 5);
    waitOrKey(s, 1.0);
    s.screen.newLine();
    if (!writeAll(file.fd, bytes, static_cast<off_t>(record - 1) * kBookmarkRecordSize) ||
        ::fsync(file.fd) != 0) {
        error = std::string("cannot write ") + path.string() + ": " + std::strerror(errno);
        return false;
    }
    printAt(s, " Saving...    ", s.windowBottom, 5);
    waitOrKey(s, 0.5);
    return true;
}

}  // namespace rtaf
