// Where the book is read from: the folder given with --book, else the one in
// RTAF_BOOK, else the current folder when it holds the book, else the book
// installed with the program (found from where the program is, so that an
// installed tree can be moved, then at the folder it was built for). A folder
// given on purpose that lacks the book is an error, not a reason to look on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "book/data_files.h"

namespace rtaf {

// The files a folder must hold to count as the book's.
inline constexpr const char* kBookFolderMarks[] = {kTitleFileName, kBookFileName};

struct BookFolderCandidates {
    std::optional<std::filesystem::path> option;       // --book
    std::optional<std::filesystem::path> environment;  // RTAF_BOOK, when not empty
    std::filesystem::path current = ".";
    std::vector<std::filesystem::path> installed;
};

struct BookFolderChoice {
    std::optional<std::filesystem::path> folder;
    // When no folder was chosen: one line naming every folder tried.
    std::string error;
};

// Whether `folder` holds the book's files, whatever the case of their names.
bool holdsBook(const std::filesystem::path& folder);

BookFolderChoice chooseBookFolder(const BookFolderCandidates& candidates);

// The installed book's folders to try, most likely first: beside the running
// program, then where the build meant to install it.
std::vector<std::filesystem::path> installedBookFolders();

}  // namespace rtaf
