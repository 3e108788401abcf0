// The bookmark file: one fixed-length record of 36 bytes per reader, kept in
// TAFINI.DAT in the data folder, or, when the reader may not write there (an
// installed book), in the reader's state folder. A record holds, as
// blank-padded text, the reader's name (10), chapter (6), page (6), line (7)
// and reading position (7; stored 240 bytes before the real position).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "book/data_files.h"

namespace rtaf {

class Session;

inline constexpr int kBookmarkRecordSize = 36;

struct BookmarkRecord {
    std::string name;
    std::string chapter;
    std::string page;
    std::string line;
    std::string position;
};

// The 36 bytes of a record: each field left-justified, padded with blanks or cut.
std::string encodeBookmark(const BookmarkRecord& record);
BookmarkRecord decodeBookmark(const std::string& bytes);

// Looks up the record whose name, without its padding, is readerName (both
// cut to the field), and loads its position when found. Returns why the file
// could not be looked at (not a regular file, locked elsewhere for too long),
// or empty; a missing file is no fault and is not created here.
std::string loadBookmark(Session& s);

// Writes and syncs the reader's record. Returns false, with the
// reason in `error`, when the file could not be written; nothing already in
// the file is lost then.
bool saveBookmark(Session& s, std::int32_t position, const std::string& chapterText,
                  const std::string& pageText, const std::string& lineText, std::string& error);

}  // namespace rtaf
