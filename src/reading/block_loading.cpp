#include "reading/block_loading.h"

#include <algorithm>
#include <string>

#include "book/book.h"
#include "book/book_file.h"
#include "reading/header.h"
#include "session/session.h"

namespace rtaf {

namespace {

// Reads the block from `offset`, at most `length` bytes, and notes whether it
// reaches the end of the file.
void readBlock(Session& s, std::int32_t offset, std::int64_t length) {
    offset = std::max<std::int32_t>(offset, 1);
    readIntoTextBlock(s.book, offset, length);
    s.book.blockOffset = offset;
    s.book.blockAtEnd = static_cast<std::int64_t>(s.book.textBlock.size()) < length ||
                   offset + static_cast<std::int64_t>(s.book.textBlock.size()) > bookFileSize(s.book);
}

}  // namespace

void lendTextBlock(Session& s) {
    if (s.book.lentBlockOffset == 0) s.book.lentBlockOffset = s.book.blockOffset;
    s.book.textBlock.clear();
    s.book.textBlock.shrink_to_fit();
    s.view.reloadBlock = true;
}

void loadBlock(Session& s) {
    const std::int32_t lentFrom = s.book.lentBlockOffset;
    s.book.lentBlockOffset = 0;
    if (s.view.jumpOffset > 0) {
        readBlock(s, s.view.jumpOffset, kBlockSize);
        s.view.jumpOffset = 0;
        s.view.nextLine = 1;
    } else if (s.record.resumeAtBookmark) {
        // A stored position that cannot be in the text resumes at its start.
        const bool usable = s.view.positionOffset >= 1 && s.view.positionOffset < bookFileSize(s.book);
        if (!usable) {
            // The record's chapter and page belong to that position, not to the start.
            s.view.positionOffset = kTextStart;
            s.view.chapterNumber = 0;
            s.view.pageNumber = 1;
            s.view.pageLine = 0;
        }
        readBlock(s, s.view.positionOffset, kBlockSize);
        s.record.resumeAtBookmark = false;
        showCurrentChapter(s);
    } else if (lentFrom > 0) {
        // The same bytes from the same place: the line index and nextLine stay valid.
        readBlock(s, lentFrom, kBlockSize);
    } else {
        readBlock(s, kTextStart, kBlockSize);
    }
    s.view.reloadBlock = false;
    buildLineIndex(s.book);
}

void fitNextLine(Session& s) {
    if (s.book.blockAtEnd || s.view.nextLine < 1 || s.view.nextLine > s.book.lineCount) return;
    readBlock(s, s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(s.view.nextLine)] - 1, kBlockSize);
    buildLineIndex(s.book);
    s.view.nextLine = 1;
    if (s.book.lineCount == 1 && !s.book.blockAtEnd) {
        s.book.lineIndex[2] = static_cast<std::int32_t>(s.book.textBlock.size() + 1);
        s.book.lineCount = 2;
    }
}

void loadNextBlock(Session& s) {
    const bool cut = s.view.nextLine + 1 == s.book.lineCount && !s.book.blockAtEnd &&
                     s.book.lineIndex[static_cast<std::size_t>(s.book.lineCount)] ==
                         static_cast<std::int32_t>(s.book.textBlock.size() + 1);
    if (cut) {
        // The rest of the cut line is passed over, a block at a time, up to
        // the line end that closes it; the block after it starts there.
        std::int64_t at = s.book.blockOffset + static_cast<std::int64_t>(s.book.textBlock.size());
        std::string chunk;
        for (;;) {
            readBookBytes(s.book.file.get(), at, kBlockSize, chunk);
            const std::size_t p = chunk.find('\r');
            if (p != std::string::npos) {
                at += static_cast<std::int64_t>(p);
                break;
            }
            at += static_cast<std::int64_t>(chunk.size());
            if (static_cast<std::int64_t>(chunk.size()) < kBlockSize) break;
        }
        readBlock(s, static_cast<std::int32_t>(at), kBlockSize);
        buildLineIndex(s.book);
        s.view.nextLine = 0;  // the line after the cut one is line 1, next to be drawn
        return;
    }
    const std::int32_t previous = s.view.nextLine > 1 ? s.book.lineIndex[static_cast<std::size_t>(s.view.nextLine - 1)] : 0;
    // The text of the line before the one just drawn: the two blocks overlap by two lines.
    readBlock(s, s.book.blockOffset + previous, kBlockSize);
    buildLineIndex(s.book);
    s.view.nextLine = 1;
}

namespace {

// Reads the block that ends just before `end` (a line end's offset plus one),
// as long as a block may be but never from before the start of the text, and
// indexes it. A block with more line ends than the index holds starts later
// instead, so that its last indexed line end is still the one it ends with.
void readBlockEndingAt(Session& s, std::int32_t end) {
    std::int32_t from = std::max(end - kBlockSize, kTextStart);
    readBlock(s, from, end - from);
    buildLineIndex(s.book);
    if (s.book.lineCount < 1 || s.book.lineIndex[static_cast<std::size_t>(s.book.lineCount)] == static_cast<std::int32_t>(s.book.textBlock.size()))
        return;
    int ends = 0;
    std::size_t p = s.book.textBlock.size();
    while (p > 0 && ends < kLineIndexBound) {
        p = s.book.textBlock.rfind('\r', p - 1);
        if (p == std::string::npos) return;
        ++ends;
    }
    from += static_cast<std::int32_t>(p);
    readBlock(s, from, end - from);
    buildLineIndex(s.book);
}

}  // namespace

bool loadPreviousBlock(Session& s) {
    if (s.book.blockOffset <= kTextStart) {
        readBlock(s, kTextStart, kBlockSize);
        buildLineIndex(s.book);
        return true;
    }
    // The new block ends with the CR that opens the old line 1. Near the start
    // of the text it is read from the start of the text instead, shorter, so
    // the walk back always ends at the block that starts there.
    const std::int32_t end = s.book.blockOffset + (s.book.lineCount > 0 ? s.book.lineIndex[1] : 0);  // one past that CR
    readBlockEndingAt(s, end);
    const std::int32_t from = s.book.blockOffset;
    if (s.book.lineCount < 2 && from > kTextStart) {
        // The line that CR closes began before the block: the block is read
        // again from the CR that opens it, and a line longer than a block is
        // cut at the block's end, as on the way forward.
        std::int64_t opening = from;
        std::string chunk;
        for (;;) {
            const std::int64_t chunkStart = std::max<std::int64_t>(opening - kBlockSize, kTextStart);
            readBookBytes(s.book.file.get(), chunkStart, opening - chunkStart, chunk);
            const std::size_t p = chunk.rfind('\r');
            if (p != std::string::npos) {
                opening = chunkStart + static_cast<std::int64_t>(p);
                break;
            }
            opening = chunkStart;
            if (chunkStart <= kTextStart) break;
        }
        readBlock(s, static_cast<std::int32_t>(opening),
                  std::min<std::int64_t>(end - opening, kBlockSize));
        buildLineIndex(s.book);
        if (s.book.lineCount == 1 && !s.book.blockAtEnd) {
            s.book.lineIndex[2] = static_cast<std::int32_t>(s.book.textBlock.size() + 1);
            s.book.lineCount = 2;
        }
    }
    return false;
}

void startBlockAtLine(Session& s, int k) {
    if (k < 1 || k > s.book.lineCount) return;
    readBlock(s, s.book.blockOffset + s.book.lineIndex[static_cast<std::size_t>(k)] - 1, kBlockSize);
    buildLineIndex(s.book);
}

}  // namespace rtaf
