/*
 * Picks the folder the book is read from, and lists where an installed book may be. holdsBook
 * tests a folder for every marking file through findDataFile. chooseBookFolder looks only at the
 * first candidate named on purpose (the option, else the environment). Only when neither is set
 * does it try the current folder and then each installed folder in order. Every folder that misses
 * is recorded with the reason it was looked at, and these records make the one-line error.
 * installedBookFolders supplies the installed list.
 */
#include "app/book_folder.h"

#include "platform/file.h"

// Where the build installs the book, as an absolute folder and relative to
// the folder the program is installed in (CMakeLists.txt).
#ifndef RTAF_INSTALLED_BOOK_DIR
#error "RTAF_INSTALLED_BOOK_DIR is not defined: build with CMake"
#endif
#ifndef RTAF_BOOK_FROM_BINDIR
#error "RTAF_BOOK_FROM_BINDIR is not defined: build with CMake"
#endif

namespace rtaf {

bool holdsBook(const std::filesystem::path& folder) {
    for (const char* name : kBookFolderMarks) {
        std::error_code ec;
        // A folder that is missing or cannot be read counts as not holding the book, because the
        // error_code keeps the check from throwing. is_regular_file also rejects a marking name
        // that is a directory.
        if (!std::filesystem::is_regular_file(findDataFile(folder, name), ec)) return false;
    }
    return true;
}

BookFolderChoice chooseBookFolder(const BookFolderCandidates& candidates) {
    std::vector<std::string> tried;
    auto found = [&](const std::filesystem::path& folder, const std::string& how) {
        if (holdsBook(folder)) return true;
        // The label tells the reader why a folder was looked at; installed folders get none and
        // appear as bare paths.
        tried.push_back(folder.string() + (how.empty() ? "" : " (" + how + ")"));
        return false;
    };
    BookFolderChoice choice;
    // When the user named a folder, the "--book DIR" hint at the end of the error is left out.
    const bool chosen = candidates.option || candidates.environment;
    if (candidates.option) {
        if (found(*candidates.option, "--book")) choice.folder = candidates.option;
    } else if (candidates.environment) {
        if (found(*candidates.environment, "RTAF_BOOK")) choice.folder = candidates.environment;
    } else if (found(candidates.current, "the current folder")) {
        choice.folder = candidates.current;
    } else {
        for (const auto& folder : candidates.installed) {
            if (found(folder, "")) {
                choice.folder = folder;
                break;
            }
        }
    }
    if (choice.folder) return choice;
    choice.error = "RTAF: cannot find the book (taftitle.ovl and taftxt.dat) in: ";
    for (std::size_t i = 0; i < tried.size(); ++i) choice.error += (i ? ", " : "") + tried[i];
    if (!chosen) choice.error += "; name its folder with --book DIR";
    return choice;
}

std::vector<std::filesystem::path> installedBookFolders() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    // On Linux /proc/self/exe resolves to the running program. When it cannot be read, only the
    // folder the build installs to is tried.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back((program.parent_path() / RTAF_BOOK_FROM_BINDIR).lexically_normal());
    const std::filesystem::path built(RTAF_INSTALLED_BOOK_DIR);
    // When the program runs from its installed place, the path beside it normalises to the built
    // folder, so that folder is not listed twice.
    if (folders.empty() || folders.front() != built) folders.push_back(built);
    return folders;
}

}  // namespace rtaf
