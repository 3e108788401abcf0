// The web program's start: the page has loaded the book into /book and the
// browser's storage into /state, and passes the words of its query ("?Ada")
// as the command line; this makes the web machine and one session
// on the book, runs the reader, and tells the page how it ended. The screen
// stays as the reader left it.
#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>

#include "app/book_folder.h"
#include "app/reader.h"
#include "core/program_end.h"
#include "platform/host.h"
#include "platform/web/web_machine.h"
#include "session/session.h"

namespace {

EM_JS(void, pageEnded, (int status, const char* message),
      { RtafPage.ended(status, UTF8ToString(message)); });

}  // namespace

// A key event from the page; 1 when the reader takes it.
extern "C" EMSCRIPTEN_KEEPALIVE int rtafKey(const char* key, const char* code, int alt, int ctrl,
                                            int shift) {
    rtaf::WebMachine* machine = rtaf::WebMachine::live();
    if (machine == nullptr) return 0;
    return machine->keyEvent(rtaf::WebKey{key, code, alt != 0, ctrl != 0, shift != 0}) ? 1 : 0;
}

int main(int argc, char** argv) {
    using namespace rtaf;
    BookFolderCandidates candidates;
    candidates.option = "/book";
    const BookFolderChoice book = chooseBookFolder(candidates);
    if (!book.folder) {
        pageEnded(1, book.error.c_str());
        return 1;
    }
    // The page passes the words of its query, as a terminal passes the words
    // typed after the program's name.
    WebMachine machine("/state", "/home/reader", commandTailOf(argc, argv));
    ProgramEnd end;
    std::optional<Session> session;
    try {
        session.emplace(machine, *book.folder, "/home/reader");
        // The book's folder lives only as long as the page; the bookmark file
        // goes to the state folder, which the browser keeps.
        session->dataFolderWritable = false;
        end = runReader(*session);
    } catch (const std::exception& e) {
        end = ProgramEnd{1, std::string("RTAF: unexpected failure: ") + e.what()};
    }
    if (session) session->closeAllFiles();
    machine.present();
    pageEnded(end.status, end.message.c_str());
    return end.status;
}
