// The contents, references and index screens: read-only views of fixed
// stretches of the book file, scrolled in from the bottom of the text window
// one line or one window at a time, left with their own function key or Esc.
#pragma once

#include <cstdint>
#include <string>

namespace rtaf {

class Session;

struct SectionRow {
    int key;
    const char* title;
    const char* status;
    std::int32_t firstByte;
    std::int32_t readLength;
    int firstPage;
};

// The row for a function key; any key but 3 and 4 selects the index.
const SectionRow& sectionRow(int sectionKey);

void showSectionScreen(Session& s, int sectionKey);

}  // namespace rtaf
