/*
 * Parses the program's arguments into ProgramArguments and supplies the --help text. Arguments are
 * read in order. One that does not start with '-', an empty one, or any after "--" becomes a word.
 * --help, --version and a usage error return at once, so the arguments after them have no effect.
 */
#include "app/command_line.h"

namespace rtaf {

namespace {

std::string usageError(const std::string& what) {
    return "RTAF: " + what + ". Try 'RTAF --help' for more information.";
}

}  // namespace

ProgramArguments parseProgramArguments(const std::vector<std::string>& arguments) {
    ProgramArguments result;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The empty check comes first so argument[0] is never read on an empty string; "" becomes
        // a word. A lone "-" falls through to the unknown-option error.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            result.words.push_back(argument);
            continue;
        }
        // Only the first "--" ends options; a later "--" is caught by the check above and kept as
        // a word.
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            result.help = true;
            return result;
        } else if (argument == "--version") {
            result.version = true;
            return result;
        } else if (argument == "--no-mouse") {
            result.noMouse = true;
        } else if (argument == "--book" || argument.rfind("--book=", 0) == 0) {
            std::string folder;
            if (argument == "--book") {
                // The next argument is taken whatever it is, so "--book --help" names a folder
                // "--help". At the end of the list the folder stays empty.
                if (i + 1 < arguments.size()) folder = arguments[++i];
            } else {
                // 7 is the length of "--book=".
                folder = argument.substr(7);
            }
            // "--book" at the end, "--book=" and "--book ''" all give this one error.
            if (folder.empty()) {
                result.error = usageError("option '--book' needs a folder");
                return result;
            }
            // A later --book replaces an earlier one.
            result.bookFolder = folder;
        } else {
            result.error = usageError("unknown option '" + argument + "'");
            return result;
        }
    }
    return result;
}

std::string usageText() {
    // The usage test checks this text: each line at most 79 characters, and every option,
    // environment variable and file named.
    return R"(Usage: RTAF [--book DIR] [--no-mouse] [MONO] [NS] [DOPRNTAF] [NAME]
       RTAF --help | --version
Reads THE AMBER FOLIO full-screen in a terminal of 80 x 24 or more.

Words, in any case:
  MONO             monochrome colours
  NS               messages instead of beeps
  DOPRNTAF         print the whole book and end; works without a terminal
  ? or /?          show the book's command-line help and end
  NAME             the reader's name, for the bookmark (the last one counts)
Options:
  --book DIR       read the book in the folder DIR
  --no-mouse       leave the mouse to the terminal (no wheel scrolling)
  --help           show this text and end
  --version        show the version and end
  --               end of options: what follows are words

Environment:
  TAF              TAF=MONO or TAF=NS: as those words
  NO_COLOR         not empty: monochrome, no colour sequences at all
  RTAF_BOOK        the book's folder when --book is not given
  RTAF_NO_MOUSE    not empty: as --no-mouse
  RTAF_PRINTER     file or device printed lines go to; without it, lpr
  XDG_STATE_HOME   where bookmarks go when the book's folder is read-only
  TERM             the terminal's type

Files:
  taftxt.dat, taftitle.ovl, tafhelp.txt, tafinfo.txt
                   the book: in --book DIR, else RTAF_BOOK, else the current
                   folder, else the book installed with RTAF
  TAFINI.DAT       bookmarks: beside the book when its folder is writable,
                   else $XDG_STATE_HOME/rtaf (or ~/.local/state/rtaf)
  a hit file       named at a search; taken from the current folder, ~ is
                   the home folder

Exit status: 0 done, 1 failed (the reason on standard error), 2 usage error.)";
}

}  // namespace rtaf
