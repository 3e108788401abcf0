#include "text/book_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "screen/output.h"
#include "session/program_end.h"
#include "session/session.h"

namespace rtaf {

namespace {

// Reads the block from `offset`, at most `length` bytes, and notes whether it
// reaches the end of the file.
void readBlock(Session& s, std::int32_t offset, std::int64_t length) {
    offset = std::max<std::int32_t>(offset, 1);
    readIntoTextBlock(s, offset, length);
    s.blockOffset = offset;
    s.blockAtEnd = static_cast<std::int64_t>(s.textBlock.size()) < length ||
                   offset + static_cast<std::int64_t>(s.textBlock.size()) > bookFileSize(s);
}

}  // namespace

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

void readIntoTextBlock(Session& s, std::int64_t offset, std::int64_t length) {
    s.textBlock.clear();
    s.textBlock.shrink_to_fit();  // the old block's memory goes before the new one is read
    readBookBytes(s.bookFile.get(), offset, length, s.textBlock);
}

std::int64_t bookFileSize(Session& s) {
    std::FILE* file = s.bookFile.get();
    if (!file) return 0;
    const long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size;
}

File openBookCopy(Session& s) {
    const auto path = s.dataFile(kBookFileName);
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

void openBookFile(Session& s) {
    const auto path = s.dataFile(kBookFileName);
    s.bookFile = openBookCopy(s);
    if (std::fgetc(s.bookFile.get()) == EOF && std::ferror(s.bookFile.get())) {
        throw ProgramEnd{1, fileErrorMessage("cannot read the book file", path.string(), errno)};
    }
    const std::int64_t size = bookFileSize(s);
    if (size <= s.textStart) {
        throw ProgramEnd{1, "RTAF: the book file " + path.string() + " is too short (" +
                                std::to_string(size) + " bytes) to hold the book's text."};
    }
}

void buildLineIndex(Session& s) {
    const std::string& block = s.textBlock;
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = block.find('\r', start);
        if (p == std::string::npos) break;
        if (count == kLineIndexBound) {
            // More line ends than the index holds: the block is used up to the
            // last indexed one and the next block continues from there.
            s.blockAtEnd = false;
            break;
        }
        ++count;
        s.lineIndex[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(p + 1);
        start = p + 1;
    }
    if (s.blockAtEnd && count < kLineIndexBound) {
        // A last line without a line end still belongs to the book: it is closed
        // as if a CR followed it, so it can be drawn like any other.
        const std::size_t tail = count > 0 ? static_cast<std::size_t>(s.lineIndex[count]) : 0;
        const bool hasText = std::any_of(block.begin() + static_cast<std::ptrdiff_t>(tail),
                                         block.end(), [](char c) { return c != '\n' && c != '\r'; });
        if (count > 0 && hasText) {
            ++count;
            s.lineIndex[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(block.size() + 1);
        }
    }
    s.lineCount = static_cast<std::int16_t>(count);
}

void lendTextBlock(Session& s) {
    if (s.lentBlockOffset == 0) s.lentBlockOffset = s.blockOffset;
    s.textBlock.clear();
    s.textBlock.shrink_to_fit();
    s.reloadBlock = true;
}

void loadBlock(Session& s) {
    const std::int32_t lentFrom = s.lentBlockOffset;
    s.lentBlockOffset = 0;
    if (s.jumpOffset > 0) {
        readBlock(s, s.jumpOffset, s.blockSize);
        s.jumpOffset = 0;
        s.nextLine = 1;
    } else if (s.resumeAtBookmark) {
        // A stored position that cannot be in the text resumes at its start.
        const bool usable = s.positionOffset >= 1 && s.positionOffset < bookFileSize(s);
        if (!usable) {
            // The record's chapter and page belong to that position, not to the start.
            s.positionOffset = s.textStart;
            s.chapterNumber = 0;
            s.pageNumber = 1;
            s.pageLine = 0;
        }
        readBlock(s, s.positionOffset, s.blockSize);
        s.resumeAtBookmark = false;
        showCurrentChapter(s);
    } else if (lentFrom > 0) {
        // The same bytes from the same place: the line index and nextLine stay valid.
        readBlock(s, lentFrom, s.blockSize);
    } else {
        readBlock(s, s.textStart, s.blockSize);
    }
    s.reloadBlock = false;
    buildLineIndex(s);
}

void fitNextLine(Session& s) {
    if (s.blockAtEnd || s.nextLine < 1 || s.nextLine > s.lineCount) return;
    readBlock(s, s.blockOffset + s.lineIndex[static_cast<std::size_t>(s.nextLine)] - 1, s.blockSize);
    buildLineIndex(s);
    s.nextLine = 1;
    if (s.lineCount == 1 && !s.blockAtEnd) {
        s.lineIndex[2] = static_cast<std::int32_t>(s.textBlock.size() + 1);
        s.lineCount = 2;
    }
}

void loadNextBlock(Session& s) {
    const bool cut = s.nextLine + 1 == s.lineCount && !s.blockAtEnd &&
                     s.lineIndex[static_cast<std::size_t>(s.lineCount)] ==
                         static_cast<std::int32_t>(s.textBlock.size() + 1);
    if (cut) {
        // The rest of the cut line is passed over, a block at a time, up to
        // the line end that closes it; the block after it starts there.
        std::int64_t at = s.blockOffset + static_cast<std::int64_t>(s.textBlock.size());
        std::string chunk;
        for (;;) {
            readBookBytes(s.bookFile.get(), at, s.blockSize, chunk);
            const std::size_t p = chunk.find('\r');
            if (p != std::string::npos) {
                at += static_cast<std::int64_t>(p);
                break;
            }
            at += static_cast<std::int64_t>(chunk.size());
            if (static_cast<std::int64_t>(chunk.size()) < s.blockSize) break;
        }
        readBlock(s, static_cast<std::int32_t>(at), s.blockSize);
        buildLineIndex(s);
        s.nextLine = 0;  // the line after the cut one is line 1, next to be drawn
        return;
    }
    const std::int32_t previous = s.nextLine > 1 ? s.lineIndex[static_cast<std::size_t>(s.nextLine - 1)] : 0;
    // The text of the line before the one just drawn: the two blocks overlap by two lines.
    readBlock(s, s.blockOffset + previous, s.blockSize);
    buildLineIndex(s);
    s.nextLine = 1;
}

namespace {

// Reads the block that ends just before `end` (a line end's offset plus one),
// as long as a block may be but never from before the start of the text, and
// indexes it. A block with more line ends than the index holds starts later
// instead, so that its last indexed line end is still the one it ends with.
void readBlockEndingAt(Session& s, std::int32_t end) {
    std::int32_t from = std::max(end - s.blockSize, s.textStart);
    readBlock(s, from, end - from);
    buildLineIndex(s);
    if (s.lineCount < 1 || s.lineIndex[static_cast<std::size_t>(s.lineCount)] == static_cast<std::int32_t>(s.textBlock.size()))
        return;
    int ends = 0;
    std::size_t p = s.textBlock.size();
    while (p > 0 && ends < kLineIndexBound) {
        p = s.textBlock.rfind('\r', p - 1);
        if (p == std::string::npos) return;
        ++ends;
    }
    from += static_cast<std::int32_t>(p);
    readBlock(s, from, end - from);
    buildLineIndex(s);
}

}  // namespace

bool loadPreviousBlock(Session& s) {
    if (s.blockOffset <= s.textStart) {
        readBlock(s, s.textStart, s.blockSize);
        buildLineIndex(s);
        return true;
    }
    // The new block ends with the CR that opens the old line 1. Near the start
    // of the text it is read from the start of the text instead, shorter, so
    // the walk back always ends at the block that starts there.
    const std::int32_t end = s.blockOffset + (s.lineCount > 0 ? s.lineIndex[1] : 0);  // one past that CR
    readBlockEndingAt(s, end);
    const std::int32_t from = s.blockOffset;
    if (s.lineCount < 2 && from > s.textStart) {
        // The line that CR closes began before the block: the block is read
        // again from the CR that opens it, and a line longer than a block is
        // cut at the block's end, as on the way forward.
        std::int64_t opening = from;
        std::string chunk;
        for (;;) {
            const std::int64_t chunkStart = std::max<std::int64_t>(opening - s.blockSize, s.textStart);
            readBookBytes(s.bookFile.get(), chunkStart, opening - chunkStart, chunk);
            const std::size_t p = chunk.rfind('\r');
            if (p != std::string::npos) {
                opening = chunkStart + static_cast<std::int64_t>(p);
                break;
            }
            opening = chunkStart;
            if (chunkStart <= s.textStart) break;
        }
        readBlock(s, static_cast<std::int32_t>(opening),
                  std::min<std::int64_t>(end - opening, s.blockSize));
        buildLineIndex(s);
        if (s.lineCount == 1 && !s.blockAtEnd) {
            s.lineIndex[2] = static_cast<std::int32_t>(s.textBlock.size() + 1);
            s.lineCount = 2;
        }
    }
    return false;
}

void startBlockAtLine(Session& s, int k) {
    if (k < 1 || k > s.lineCount) return;
    readBlock(s, s.blockOffset + s.lineIndex[static_cast<std::size_t>(k)] - 1, s.blockSize);
    buildLineIndex(s);
}

}  // namespace rtaf
