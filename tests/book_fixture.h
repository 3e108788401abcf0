// The book layer alone: a book file in a scratch folder, opened into a Book,
// with no screen and no reader around it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "book/book.h"
#include "book/book_file.h"
#include "book/data_files.h"
#include "scratch_folder.h"

namespace rtaf::testing {

class BookTest : public ::testing::Test {
protected:
    BookTest() { book.reset(); }

    // Writes `bytes` as the book file and opens it.
    void openBook(const std::string& bytes) {
        folder.write(kBookFileName, bytes);
        openBookFile(book, folder / kBookFileName);
    }

    ScratchFolder folder;
    Book book;
};

}  // namespace rtaf::testing
