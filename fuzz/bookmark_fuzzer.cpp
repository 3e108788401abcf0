// Fuzzes the bookmark file. The input becomes TAFINI.DAT; the reader named
// on the command line looks its bookmark up, resumes wherever the record
// says, pages forwards and back from there, and saves on quitting.
//
// Whatever the file holds, the reader must show only lines of the book, never
// read before the first byte of the book file, end normally, and write its
// own record without changing a byte of any other: the file afterwards is the
// old file with one 36-byte record written over or added, and a file of whole
// records stays one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/data_files.h"
#include "book_builder.h"
#include "bookmarks/bookmark_file.h"
#include "fuzz_reader.h"
#include "platform/key_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rtaf;
    using namespace rtaf::fuzz;
    static const std::string book = [] {
        testing::BookLayout layout = testing::pagesOnly(12);
        layout.chapters = {{3, 1}, {300, 2}, {500, 5}};
        std::string bytes = testing::buildBook(layout).bytes;
        writeFile("taftxt.dat", bytes);
        writeFile("taftitle.ovl", "  THE AMBER FOLIO\r\n\r\n");
        writeFile("tafhelp.txt", "help\r\n");
        writeFile("tafinfo.txt", "info\r\n");
        return bytes;
    }();
    static const BookLines lines = bookLines(book);

    const std::string before(reinterpret_cast<const char*>(data), size);
    writeFile(kBookmarkFileName, before);

    std::vector<ScriptKey> keys = {key('x'), key('y', true)};  // the title, then resume if asked
    for (const std::uint8_t scanCode :
         {scan::kPgUp, scan::kPgUp, scan::kPgUp, scan::kPgDn, scan::kUp, scan::kHome, scan::kHome,
          scan::kEnd, scan::kDown, scan::kPgUp}) {
        keys.push_back(extendedKey(scanCode, true));
    }
    keys.push_back(key(chr::kEsc));
    keys.push_back(key('y'));

    ReaderRun run;
    run.wholeBookmarkRecords = size % kBookmarkRecordSize == 0;
    const auto end = run.run("Fuzz", keys, [&](std::size_t handled) {
        if (handled >= 1 && handled <= keys.size() && keys[handled - 1].readingView)
            checkTextWindow(run, lines.reading, "reading view");
    });
    if (!end) fail("the quit question did not end the run", &run.vm);

    const std::string after = readFile(kBookmarkFileName);
    const std::int32_t record = run.session.record.bookmarkRecord;
    if (record < 1) fail("the save chose record " + std::to_string(record));
    const std::size_t from = static_cast<std::size_t>(record - 1) * kBookmarkRecordSize;
    const std::size_t to = from + kBookmarkRecordSize;
    if (after.size() != std::max(before.size(), to))
        fail("the bookmark file went from " + std::to_string(before.size()) + " to " +
             std::to_string(after.size()) + " bytes for record " + std::to_string(record));
    for (std::size_t i = 0; i < before.size(); ++i) {
        if ((i < from || i >= to) && after[i] != before[i])
            fail("byte " + std::to_string(i) + " of another record changed (record " +
                 std::to_string(record) + ")");
    }
    if (after.compare(from, 10, "Fuzz      ") != 0)
        fail("the saved record does not carry the reader's name");
    if (before.size() % kBookmarkRecordSize == 0 && after.size() % kBookmarkRecordSize != 0)
        fail("a file of whole records lost its shape");
    return 0;
}
