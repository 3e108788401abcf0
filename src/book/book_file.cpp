#include "book/book_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "book/book.h"
#include "book/chapter_table.h"
#include "book/data_files.h"
#include "core/program_end.h"

namespace rtaf {

void Book::reset() {
    textBlock.clear();
    lineIndex.fill(0);
    lineCount = 0;
    blockOffset = 0;
    blockAtEnd = false;
    lentBlockOffset = 0;
    const auto store = compiledStore();
    std::size_t next = 0;
    for (auto& row : chapterTable) row.title = std::string(store[next++]);
    for (auto& row : chapterTable) row.numberText = std::string(store[next++]);
    for (auto& row : chapterTable) row.startPage = std::string(store[next++]);
}

bool readBytesAt(std::FILE* file, std::int64_t offset, std::int64_t length, std::string& into) {
    into.clear();
    if (!file || length <= 0) return true;
    if (std::fseek(file, static_cast<long>(offset - 1), SEEK_SET) != 0) return false;
    into.resize(static_cast<std::size_t>(length));
    const std::size_t got = std::fread(into.data(), 1, into.size(), file);
    into.resize(got);
    return !std::ferror(file);
}

void readBookBytes(std::FILE* book, std::int64_t offset, std::int64_t length, std::string& into) {
    if (!readBytesAt(book, offset, length, into)) {
        throw ProgramEnd{1, fileErrorMessage("cannot read the book file", kBookFileName, errno)};
    }
}

void readIntoTextBlock(Book& book, std::int64_t offset, std::int64_t length) {
    book.textBlock.clear();
    book.textBlock.shrink_to_fit();  // the old block's memory goes before the new one is read
    readBookBytes(book.file.get(), offset, length, book.textBlock);
}

std::int64_t bookFileSize(const Book& book) {
    std::FILE* file = book.file.get();
    if (!file) return 0;
    const long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size;
}

File openBookCopy(const std::filesystem::path& path) {
    // The reader only reads the book; it never creates or changes it.
    int error = 0;
    File book = openRegularFile(path, error);
    if (!book) {
        // A folder, a FIFO or a device is told as such rather than taken for
        // a short book or read without end.
        const std::string what = error == 0 ? "cannot read the book file" : "cannot open the book file";
        throw ProgramEnd{1, "RTAF: " + what + " " + path.string() + ": " + openFailure(error)};
    }
    return book;
}

void openBookFile(Book& book, const std::filesystem::path& path) {
    book.file = openBookCopy(path);
    if (std::fgetc(book.file.get()) == EOF && std::ferror(book.file.get())) {
        throw ProgramEnd{1, fileErrorMessage("cannot read the book file", path.string(), errno)};
    }
    const std::int64_t size = bookFileSize(book);
    if (size <= kTextStart) {
        throw ProgramEnd{1, "RTAF: the book file " + path.string() + " is too short (" +
                                std::to_string(size) + " bytes) to hold the book's text."};
    }
}

void buildLineIndex(Book& book) {
    const std::string& block = book.textBlock;
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = block.find('\r', start);
        if (p == std::string::npos) break;
        if (count == kLineIndexBound) {
            // More line ends than the index holds: the block is used up to the
            // last indexed one and the next block continues from there.
            book.blockAtEnd = false;
            break;
        }
        ++count;
        book.lineIndex[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(p + 1);
        start = p + 1;
    }
    if (book.blockAtEnd && count < kLineIndexBound) {
        // A last line without a line end still belongs to the book: it is closed
        // as if a CR followed it, so it can be drawn like any other.
        const std::size_t tail = count > 0 ? static_cast<std::size_t>(book.lineIndex[count]) : 0;
        const bool hasText = std::any_of(block.begin() + static_cast<std::ptrdiff_t>(tail),
                                         block.end(), [](char c) { return c != '\n' && c != '\r'; });
        if (count > 0 && hasText) {
            ++count;
            book.lineIndex[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(block.size() + 1);
        }
    }
    book.lineCount = static_cast<std::int16_t>(count);
}


std::string_view blockLine(const Book& book, int k) {
    if (k < 1 || k >= book.lineCount) return {};
    const auto from = static_cast<std::size_t>(book.lineIndex[static_cast<std::size_t>(k)] - 1);
    const auto to = std::min(static_cast<std::size_t>(book.lineIndex[static_cast<std::size_t>(k + 1)] - 1),
                             book.textBlock.size());
    if (from >= to) return {};
    return std::string_view(book.textBlock).substr(from, to - from);
}

}  // namespace rtaf
