/*
 * Opens and reads data files with POSIX calls and stdio. The two open functions get a descriptor
 * with O_NONBLOCK and O_CLOEXEC and then wrap it with fdopen into a File, which owns the stream.
 * When they fail they report the error number through `error`, and openFailure turns that number
 * into text. readBoundedLine reads CR-ended lines from such a stream. findDataFile looks up a file
 * name in a folder without regard to letter case.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace rtaf {

namespace {
// Compares byte by byte with std::tolower under the current C locale. Strings of different lengths
// never match.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
}  // namespace

File openRegularFile(const std::filesystem::path& path, int& error) {
    // O_NONBLOCK lets the open return at once even when the path is a FIFO. The file type is then
    // checked with fstat on the same descriptor, so the file checked is the one that was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // An error of 0 is the signal openFailure reads as "not a regular file".
        error = 0;
        ::close(fd);
        return {};
    }
    // On success the stream owns the descriptor, so only the failure path closes it by hand.
    std::FILE* handle = ::fdopen(fd, "rb");
    if (!handle) {
        error = errno;
        ::close(fd);
        return {};
    }
    return File(handle);
}

File openForWriting(const std::filesystem::path& path, int& error) {
    // The file is created with mode 0644, less the umask, or cut to zero length if it exists.
    // O_NONBLOCK makes opening a FIFO with no reader fail at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return {};
    }
    std::FILE* handle = ::fdopen(fd, "wb");
    if (!handle) {
        error = errno;
        ::close(fd);
        return {};
    }
    return File(handle);
}

std::string openFailure(int error) {
    return error == 0 ? "it is not a regular file" : std::strerror(error);
}

// The function returns false only when it is called at the end of the file. For example,
// "ab\r\ncd" gives "ab" and then "cd", and "a\nb" gives "ab".
bool readBoundedLine(std::FILE* file, std::string& line, std::size_t limit) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\r') {
        // Bytes past `limit` are still read but not kept, so the next call starts at the next
        // line.
        if (c != '\n' && line.size() < limit) line.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    if (c == '\r') {
        const int next = std::fgetc(file);
        // After a lone CR, the byte that follows is pushed back so it begins the next line. A line
        // feed there is swallowed as part of the line end.
        if (next != '\n' && next != EOF) std::ungetc(next, file);
    }
    return true;
}

std::filesystem::path findDataFile(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto exact = folder / name;
    // An exact match wins without listing the folder. Errors in the listing go into `ec`, so an
    // unreadable folder gives back the exact-case path.
    if (std::filesystem::exists(exact, ec)) return exact;
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string candidate = entry.path().filename().string();
        if (sameIgnoringCase(candidate, name)) {
            // Prefer a stable choice when several spellings exist.
            if (found.empty() || candidate < found.filename().string()) found = entry.path();
        }
    }
    return found.empty() ? exact : found;
}

}  // namespace rtaf
