// A file opened by one owner and closed when the owner lets go of it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace rtaf {

class File {
public:
    File() = default;
    explicit File(std::FILE* handle) : handle_(handle) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    ~File() { close(); }

    static File open(const std::filesystem::path& path, const char* mode) {
        return File(std::fopen(path.c_str(), mode));
    }

    explicit operator bool() const { return handle_ != nullptr; }
    std::FILE* get() const { return handle_; }
    // Returns false when buffered data could not be written.
    bool close() {
        if (!handle_) return true;
        const bool ok = std::fclose(handle_) == 0;
        handle_ = nullptr;
        return ok;
    }

private:
    std::FILE* handle_ = nullptr;
};

// Opens a data file for reading only when it is a regular file: a FIFO would
// hang the open and a device such as /dev/zero never ends. Returns an empty
// File otherwise, with `error` the system's error number, or 0 when the file
// is there but not a regular file.
File openRegularFile(const std::filesystem::path& path, int& error);
// Why openRegularFile failed, in words.
std::string openFailure(int error);

// Opens a file to write into, made or emptied, without ever waiting: a FIFO
// that nobody reads fails at once instead of hanging the reader. Returns an
// empty File with `error` the system's error number when it cannot be opened.
File openForWriting(const std::filesystem::path& path, int& error);

// Reads one line of a text file: the bytes up to a CR, which ends it together
// with a line feed right after it; other line feeds are dropped. Keeps at most
// `limit` bytes of the line and reads past the rest, so a file without line
// ends costs no more memory than one line. Returns false at the end of the file.
bool readBoundedLine(std::FILE* file, std::string& line, std::size_t limit);

// Finds `name` in `folder` whatever the case of the stored name: a book copied
// from a DOS disk arrives as TAFTXT.DAT. Returns the exact-case path when no
// file of that name exists, so the caller can create it.
std::filesystem::path findDataFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace rtaf
