#include "search/batch_print.h"

#include <cerrno>
#include <cstdio>

#include "book/book_file.h"
#include "book/data_files.h"
#include "core/program_end.h"
#include "platform/file.h"
#include "session/session.h"

namespace rtaf {

void printWholeBook(Session& s) {
    const auto path = s.dataFile(kBookFileName);
    File book = openBookCopy(s.dataFile(kBookFileName));
    std::string error;
    auto printer = s.machine.openPrinter(error);
    if (!printer) throw ProgramEnd{1, "RTAF: cannot print: " + error};

    std::string line;
    bool pendingLine = false;
    int c;
    while ((c = std::fgetc(book.get())) != EOF) {
        if (c == '\r') {
            if (!printer->printLine(line, error)) throw ProgramEnd{1, "RTAF: printing failed: " + error};
            line.clear();
            pendingLine = false;
            // A line feed right after the CR belongs to the line end.
            const int next = std::fgetc(book.get());
            if (next != '\n' && next != EOF) std::ungetc(next, book.get());
            flushKeys(s.traps);  // Alt+X and the clock keep working while printing; other keys mean nothing now
            continue;
        }
        line.push_back(static_cast<char>(c));
        pendingLine = true;
    }
    if (std::ferror(book.get())) throw ProgramEnd{1, fileErrorMessage("cannot read the book file", path.string(), errno)};
    // A last line without a CR is printed too.
    if (pendingLine && !printer->printLine(line, error)) throw ProgramEnd{1, "RTAF: printing failed: " + error};
    if (!printer->finish(error)) throw ProgramEnd{1, "RTAF: printing failed: " + error};
    s.closeAllFiles();
    throw ProgramEnd{0, {}};
}

}  // namespace rtaf
