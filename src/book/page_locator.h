// Where a place in the book stands in the printed book: the page marks
// around it tell its page, and the line ends since the page began its line.
// The go-tos and the searches both place what they find with this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/page_marks.h"

namespace rtaf {

// A stretch of the book file with its page marks and line ends, indexed once
// on first use, so that placing any number of matches in it costs no further
// pass over it. A page mark counts only behind at least patternLength - 1
// blanks. It holds a view of the bytes, which must outlive it.
class PageLocator {
public:
    PageLocator(std::string_view bytes, std::size_t patternLength) : bytes_(bytes), patternLength_(patternLength) {}

    // First mark starting at or after `from`, last one starting before `to`
    // (and not before `lower`).
    std::optional<std::size_t> markAtOrAfter(std::size_t from) {
        index();
        auto it = std::lower_bound(marks_.begin(), marks_.end(), from);
        if (it == marks_.end()) return std::nullopt;
        return *it;
    }
    std::optional<std::size_t> markBefore(std::size_t to, std::size_t lower = 0) {
        index();
        auto it = std::lower_bound(marks_.begin(), marks_.end(), to);
        if (it == marks_.begin() || *(it - 1) < lower) return std::nullopt;
        return *(it - 1);
    }
    // Line ends at indexes from..to-1.
    int lineEndsBetween(std::size_t from, std::size_t to) {
        index();
        if (from >= to) return 0;
        return static_cast<int>(std::lower_bound(lineEnds_.begin(), lineEnds_.end(), to) -
                                std::lower_bound(lineEnds_.begin(), lineEnds_.end(), from));
    }
    // Whether the four bytes after the mark at `mark` are held.
    bool numberHeld(std::size_t mark) const {
        return mark + patternLength_ + kPageNumberBytes <= bytes_.size();
    }
    std::string markDigits(std::size_t mark) const { return pageDigitsAfter(bytes_, mark, patternLength_); }
    int markNumber(std::size_t mark) const { return pageNumberAfter(bytes_, mark, patternLength_); }

private:
    // A page mark counts only behind at least patternLength - 1 blanks.
    void index() {
        if (indexed_) return;
        indexed_ = true;
        const char* data = bytes_.data();
        const std::size_t size = bytes_.size();
        for (std::size_t q = 0; q < size; ++q) {
            const void* found = std::memchr(data + q, kPageMark, size - q);
            if (!found) break;
            q = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            if (pageMarkEndsAt(bytes_, q, patternLength_)) marks_.push_back(q + 1 - patternLength_);
        }
        for (std::size_t q = 0; q < size; ++q) {
            const void* found = std::memchr(data + q, '\r', size - q);
            if (!found) break;
            q = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            lineEnds_.push_back(q);
        }
    }

    std::string_view bytes_;
    std::size_t patternLength_;
    bool indexed_ = false;
    std::vector<std::size_t> marks_;
    std::vector<std::size_t> lineEnds_;
};

// Line ends at indexes from..to-1 of `bytes`.
int lineEndsBetween(std::string_view bytes, std::size_t from, std::size_t to);

// Where a match stands in the printed book, as far as the page marks around it
// tell. A value the marks in reach do not settle is left empty.
struct PageLocation {
    std::optional<int> page;
    std::optional<int> line;
    bool operator==(const PageLocation&) const = default;
};

// Page and line of the match that starts at index `hit` of `bytes`. A page
// mark counts only behind at least patternLength - 1 blanks. The page is the
// number after the next page mark (the one that closes the match's page), or
// one more than the number after the previous mark when the closing one is
// not in reach; the line is the number of line ends between the previous mark
// and the match. `textBegins` is the index at which the book's text starts
// when the bytes reach back that far: marks before it are not the text's, and
// with no mark between it and the match the match is on the first page, whose
// lines count from there. `reachesEnd` says the bytes run to the end of the
// book file, so nothing can follow a mark that stands at their end.
PageLocation locatePage(std::string_view bytes, std::size_t hit, std::size_t patternLength,
                        std::optional<std::size_t> textBegins, bool reachesEnd);

}  // namespace rtaf
