/*
 * Gives each test its own temporary folder. The constructor creates a uniquely named folder under
 * the system temp directory, and the destructor deletes it with everything inside. write, read and
 * copySampleBook work on files by name inside that folder, always as raw bytes.
 */
#include "scratch_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace rtaf::testing {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rtaf-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place, so path_ is taken from pattern only
    // after it succeeds.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // Owner rights are added first so that remove_all can also clear a folder a test made
    // unreadable. Errors go to ec rather than throwing from a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchFolder::copySampleBook() const {
    for (const char* name : {"taftxt.dat", "taftitle.ovl", "tafhelp.txt", "tafinfo.txt"}) {
        std::filesystem::copy_file(std::filesystem::path(RTAF_BOOK_DIR) / name, path_ / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace rtaf::testing
