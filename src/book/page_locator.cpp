#include "book/page_locator.h"

namespace rtaf {

int lineEndsBetween(std::string_view bytes, std::size_t from, std::size_t to) {
    if (from >= to) return 0;
    return static_cast<int>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(to), '\r'));
}

PageLocation locatePage(std::string_view bytes, std::size_t hit, std::size_t patternLength,
                        std::optional<std::size_t> textBegins, bool reachesEnd) {
    PageLocation location;
    if (patternLength == 0 || hit > bytes.size()) return location;
    const std::size_t lower = textBegins.value_or(0);
    PageLocator marks(bytes, patternLength);
    const auto next = marks.markAtOrAfter(std::max(hit, lower));
    const auto previous = marks.markBefore(hit, lower);
    // A closing mark whose number runs past the end of what is held would give
    // a cut number; the previous mark tells the page as well.
    const bool nextWhole =
        next && (reachesEnd || *next + patternLength + kPageNumberBytes <= bytes.size());
    if (nextWhole) {
        location.page = pageNumberAfter(bytes, *next, patternLength);
    } else if (previous) {
        location.page = pageNumberAfter(bytes, *previous, patternLength) + 1;
    }
    if (previous) {
        location.line = marks.lineEndsBetween(*previous + 1, hit);
    } else if (textBegins && *textBegins <= hit) {
        location.line = marks.lineEndsBetween(*textBegins, hit);
    }
    return location;
}

}  // namespace rtaf
