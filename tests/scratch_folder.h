// A fresh, empty folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace rtaf::testing {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // Copies the generated sample book's files in.
    void copySampleBook() const;

private:
    std::filesystem::path path_;
};

}  // namespace rtaf::testing
