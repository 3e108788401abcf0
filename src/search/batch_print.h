// Printing the whole book file, line by line and unchanged, in place of the
// reading view.
#pragma once

namespace rtaf {

class Session;

// Prints the book and ends the run; a book or printer that cannot be used
// ends it with a message and a failure status.
[[noreturn]] void printWholeBook(Session& s);

}  // namespace rtaf
