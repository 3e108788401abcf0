// Where the hits of one search pass go: to the screen one at a time with a
// pause after each, into a file named by the reader as 80-character records,
// or to the printer. Each hit is written as one hit line: the pattern, the
// printed page and the line within that page; the found text itself is not
// copied out.
//
// An output that cannot be opened or written is told to the reader inside
// the search box, and the pass ends; what was written before stays.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/machine.h"

namespace rtaf {

class Session;

// The output of one search pass. The file or printer job it holds is let go
// when the pass ends or the object goes.
struct HitOutput {
    // "S" screen, "F" file, "P" printer, or empty when the reader cancelled.
    std::string choice;
    // The file name as the reader typed it, and the file it stands for.
    std::string fileName;
    std::filesystem::path path;
    File file;
    std::unique_ptr<PrinterJob> printer;
    // Why the output failed, in two lines for the box; empty while it works.
    std::string failure;
    std::string reason;

    bool failed() const { return !failure.empty(); }
};

// "<pattern>, <page digits>:<last two characters of the line's number text>".
std::string hitLine(std::string_view pattern, std::string_view pageDigits, int lineInPage);

// The path an output file name stands for: a leading ~ is the home folder,
// and a relative name is taken from the session's work folder.
std::filesystem::path outputPath(const Session& s, const std::string& name);

// Asks "Screen, File or Printer?" in the search box; returns "S", "F", "P",
// or empty for Esc, F2 or '<'.
std::string askOutputChoice(Session& s);

// For "P" asks whether the printer is ready (a "no" turns the choice into
// "F") and opens the printer; for "F" asks for the file name and checks it,
// but leaves the file alone until startOutput. Sets the choice to empty when
// the reader cancels or the output cannot be opened; the latter is told to
// the reader in the box first.
void openOutput(Session& s, HitOutput& out);

// For "F" opens the named file, emptying it: only once the search starts, so
// a reader who cancels at the pattern loses nothing. Sets the choice to empty,
// telling the reader in the box, when it cannot be opened.
void startOutput(Session& s, HitOutput& out);

// Writes one hit line. On the screen it first waits for Space (go on) or Esc
// (stop: sets `stopped` and redrawPage), then shows the line in the box.
// Returns false when the hit could not be written; out.failure tells why.
bool writeHit(Session& s, HitOutput& out, const std::string& line, bool& stopped);

// Ends the output: closes the file or finishes the printer job. Returns false,
// with out.failure set, when that lost hits. Nothing to do for the screen.
bool closeOutput(HitOutput& out);

// Tells the reader in the search box why the output failed, with an alert and
// a pause.
void showOutputFailure(Session& s, const HitOutput& out);

}  // namespace rtaf
