#include "book_builder.h"

#include <cstdio>

namespace rtaf::testing {

std::string shownText(const std::string& line) {
    std::string out;
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126) out.push_back(c);
    }
    return out;
}

Book buildBook(const BookLayout& layout) {
    Book book;
    std::string front;
    int n = 0;
    while (static_cast<int>(front.size()) < layout.textStart - 1 - 82) {
        char line[80];
        std::snprintf(line, sizeof line, "Front matter line %d of the test book.", ++n);
        front += line;
        front += "\r\n";
    }
    // Pad the last front line so that the text starts exactly at textStart.
    const int missing = layout.textStart - 1 - static_cast<int>(front.size()) - 2;
    front += std::string(static_cast<std::size_t>(missing), '.') + "\r\n";
    // The text starts with a line end, so that the first line of the text is
    // the first line the reader draws from the block read at the text start.
    book.bytes = front + "\r\n";
    if (!layout.lead.empty()) {
        book.bytes += layout.lead + "\r\n";
        book.shownLines.push_back(shownText(layout.lead));
    }

    int bookLine = 0;
    for (int page = 1; page <= layout.pages; ++page) {
        for (int l = 1; l <= layout.linesPerPage; ++l) {
            ++bookLine;
            std::string line;
            if (l == layout.linesPerPage) {
                line = std::string(40, ' ') + static_cast<char>(158) + std::to_string(page);
            } else if (auto it = layout.chapters.find(bookLine); it != layout.chapters.end()) {
                line = std::string(1, static_cast<char>(127 + it->second));
                auto title = layout.titles.find(it->second);
                line += title != layout.titles.end() ? title->second : "CHAPTER " + std::to_string(it->second);
            } else {
                char text[64];
                std::snprintf(text, sizeof text, "L%05d p%d.%d ", bookLine, page, l);
                line = text + std::string(static_cast<std::size_t>(layout.padding), 'x');
            }
            book.shownLines.push_back(shownText(line));
            book.bytes += line + "\r\n";
        }
    }
    book.bytes += layout.tail;
    return book;
}

}  // namespace rtaf::testing
