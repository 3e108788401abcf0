#include "search/hit_output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "book/book_file.h"
#include "book/data_files.h"
#include "core/number_text.h"
#include "platform/key_codes.h"
#include "platform/user_folders.h"
#include "session/session.h"
#include "ui/alerts.h"
#include "ui/colours.h"
#include "ui/output.h"
#include "ui/prompts.h"

namespace rtaf {

namespace {

constexpr int kRecordLength = 80;
// The widest hit line: a 36-character pattern, ", ", four digits, ":" and two.
constexpr std::size_t kHitLineWidth = 45;
constexpr int kFileNameLength = 24;
constexpr double kFailurePause = 3.0;

constexpr std::uint8_t kCancelCode = 60;  // F2's scan code, and the '<' character
constexpr char kDoubleLine = static_cast<char>(205);

constexpr SchemePair kOutputPromptColours{{0, 7}, {4, 7}};
constexpr SchemePair kBlinkColours{{16, 7}, {20, 7}};
constexpr SchemePair kPrinterAnswerColours{{0, 7}, {0, 3}};

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether `path` is, or in the data folder would be taken for, one of the
// reader's own files (their names are matched whatever their case).
// Emptying one of them as a hit file would destroy the book or everybody's
// bookmarks.
bool isDataFile(const Session& s, const std::filesystem::path& path) {
    std::error_code ec;
    const bool inDataFolder = std::filesystem::equivalent(path.parent_path(), s.dataFolder, ec);
    for (const char* name : kDataFileNames) {
        if (inDataFolder && sameIgnoringCase(path.filename().string(), name)) return true;
        if (std::filesystem::equivalent(path, s.dataFile(name), ec)) return true;
    }
    // The bookmark file may live away from the book.
    return std::filesystem::equivalent(path, bookmarkFilePath(s), ec);
}

// A text cut to the width of a line in the search box.
std::string boxLine(std::string text) {
    if (text.size() > kHitLineWidth) text.resize(kHitLineWidth);
    return text;
}

// Breaks `text` at blanks into lines of at most `width` characters; a word
// wider than a line is cut into pieces.
std::vector<std::string> wrapWords(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] == ' ') {
            ++p;
            continue;
        }
        std::size_t end = text.find(' ', p);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(p, end - p);
        p = end;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            lines.push_back(word.substr(0, width));
            line.clear();
            word.erase(0, width);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line.push_back(' ');
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The failure and its reason as the box's two lines. A reason too long for
// its line flows on after the failure. When even that is too long, a long
// word (a path, as a rule) gives up its middle, and then the reason's first
// words go: its last words say what went wrong.
std::pair<std::string, std::string> failureLines(const std::string& failure, std::string reason) {
    if (failure.size() <= kHitLineWidth && reason.size() <= kHitLineWidth) return {failure, reason};
    constexpr std::size_t kLongWord = 16;
    const std::string ellipsis = "...";
    for (;;) {
        const std::vector<std::string> lines = wrapWords(failure + " " + reason, kHitLineWidth);
        if (lines.size() <= 2) return {lines[0], lines.size() > 1 ? lines[1] : std::string()};
        std::size_t longest = 0;
        std::size_t longestLength = 0;
        for (std::size_t p = 0; p < reason.size();) {
            std::size_t end = reason.find(' ', p);
            if (end == std::string::npos) end = reason.size();
            if (end - p > longestLength) {
                longest = p;
                longestLength = end - p;
            }
            p = end + 1;
        }
        if (longestLength > kLongWord) {
            // One character fewer a pass, from the middle, so the word keeps
            // as much of its start and end as the box has room for.
            const std::string word = reason.substr(longest, longestLength);
            const std::size_t mark = word.find(ellipsis);
            std::string head = mark == std::string::npos ? word.substr(0, word.size() / 2) : word.substr(0, mark);
            std::string tail =
                mark == std::string::npos ? word.substr(word.size() / 2) : word.substr(mark + ellipsis.size());
            if (mark == std::string::npos) {
                head.resize(head.size() - 2);
                tail.erase(0, 2);
            } else if (head.size() > tail.size()) {
                head.pop_back();
            } else {
                tail.erase(0, 1);
            }
            reason.replace(longest, longestLength, head + ellipsis + tail);
            continue;
        }
        // Drop the first word after the ellipsis that stands for those gone before.
        std::size_t from = reason.rfind(ellipsis, 0) == 0 ? ellipsis.size() : 0;
        const std::size_t next = reason.find(' ', from);
        if (next == std::string::npos) return {lines[0], lines[1]};
        reason = ellipsis + reason.substr(next + 1);
    }
}

bool isKey(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }

void failOpen(Session& s, HitOutput& out, std::string failure, std::string reason) {
    out.failure = std::move(failure);
    out.reason = std::move(reason);
    showOutputFailure(s, out);
    out.choice.clear();
}

}  // namespace

std::string hitLine(std::string_view pattern, std::string_view pageDigits, int lineInPage) {
    const std::string number = numberText(lineInPage);
    std::string line(pattern);
    line += ", ";
    line += pageDigits;
    line += ':';
    line += number.size() > 2 ? number.substr(number.size() - 2) : number;
    return line;
}

std::filesystem::path outputPath(const Session& s, const std::string& name) {
    const std::filesystem::path typed = expandHome(name, s.machine.environment());
    return typed.is_absolute() ? typed : s.workFolder / typed;
}

std::string askOutputChoice(Session& s) {
    holdClockEvent(s.traps);
    std::string result;
    printAt(s.display, " Print to Screen, File or Printer? <S/f/p> S ", 13, 18);
    showCursorAt(s.display, 13, 61);
    for (;;) {
        const std::string key = waitKey(s.traps);
        if (isKey(key, ' ') || isKey(key, static_cast<char>(chr::kEnter)) || isKey(key, 's') ||
            isKey(key, 'S')) {
            result = 'S';
            break;
        }
        if (isKey(key, 'f') || isKey(key, 'F')) {
            result = 'F';
            break;
        }
        if (isKey(key, 'p') || isKey(key, 'P')) {
            result = 'P';
            break;
        }
        if (isKey(key, static_cast<char>(chr::kEsc)) ||
            static_cast<std::uint8_t>(key.back()) == kCancelCode) {
            break;
        }
        refuseKey(s.display, "S, F or P, please...");
    }
    // A quiet alert may have left the normal colours: the answer goes in the box's.
    setFieldColours(s.display);
    s.display.screen.setCursor(13, 61);
    s.display.screen.write(result);
    s.display.screen.newLine();
    hideCursor(s.display);
    setNormalColours(s.display);
    releaseClockEvent(s.traps);
    return result;
}

void openOutput(Session& s, HitOutput& out) {
    const int row = s.display.screen.cursorRow();
    const int col = s.display.screen.cursorCol();
    setColours(s.display, kOutputPromptColours);
    if (out.choice == "P") {
        printAt(s.display, std::string(kHitLineWidth, ' '), 13, 18);
        printAt(s.display, "Is Printer ready    Y/n ", 13, 18);
        setColours(s.display, kBlinkColours);
        printAt(s.display, "?", 13, 34);
        setColours(s.display, kPrinterAnswerColours);
        showCursorAt(s.display, 13, 42);
        if (askYesNo(s.display)) {
            s.display.screen.setCursor(row, col);
            hideCursor(s.display);
            setNormalColours(s.display);
            std::string error;
            out.printer = s.machine.openPrinter(error);
            if (!out.printer) failOpen(s, out, "The printer can't be used:", error);
            return;
        }
        // Not ready: the hits can go into a file instead.
        out.choice = 'F';
    }
    printAt(s.display, std::string(kHitLineWidth, kShade), 13, 18);
    printAt(s.display, "Filename to save into = ", 13, 18);
    showCursorAt(s.display, 13, 42);
    std::string name;
    inputField(s.display, name, kFileNameLength);
    if (name.empty()) {
        out.choice.clear();
        return;
    }
    setFieldColours(s.display);
    printAt(s.display, std::string(kHitLineWidth, ' '), 13, 18);
    s.display.screen.setCursor(row, col);
    hideCursor(s.display);
    setNormalColours(s.display);

    const std::filesystem::path path = outputPath(s, name);
    if (isDataFile(s, path)) {
        failOpen(s, out, "Can't save into " + name, "It is one of the reader's own files.");
        return;
    }
    out.fileName = name;
    out.path = path;
}

void startOutput(Session& s, HitOutput& out) {
    if (out.choice != "F" || out.file) return;
    // Opened as the reader named it, never through a shell; an existing file is emptied.
    int error = 0;
    out.file = openForWriting(out.path, error);
    if (!out.file) failOpen(s, out, "Can't save into " + out.fileName, std::strerror(error));
}

bool writeHit(Session& s, HitOutput& out, const std::string& line, bool& stopped) {
    if (out.choice == "P") {
        std::string error;
        if (!out.printer) error = "the printer is not open";
        if (!out.printer || !out.printer->printLine(line, error)) {
            out.failure = "Printing stopped:";
            out.reason = error;
            return false;
        }
        return true;
    }
    if (out.choice == "F") {
        std::string record = line;
        record.resize(kRecordLength, ' ');
        errno = 0;
        if (!out.file ||
            std::fwrite(record.data(), 1, record.size(), out.file.get()) != record.size()) {
            out.failure = "Can't write to " + out.fileName;
            out.reason = errno != 0 ? std::strerror(errno) : "the file is not open";
            return false;
        }
        return true;
    }

    flushKeys(s.traps);
    setFieldColours(s.display);
    printAt(s.display, " Space Bar for next...", 14, 25);
    for (;;) {
        const std::string key = waitKey(s.traps);
        if (isKey(key, static_cast<char>(chr::kEsc))) {
            s.display.redrawPage = true;
            stopped = true;
            break;
        }
        if (isKey(key, ' ')) break;
        refuseKey(s.display, "Sorry, wrong key... ");
    }
    setFieldColours(s.display);
    printAt(s.display, std::string(25, kDoubleLine), 14, 25);
    // Written full width, so no tail of a longer line before it stays behind.
    std::string shown = line;
    shown.resize(kHitLineWidth, ' ');
    printAt(s.display, shown, 13, 18);
    setNormalColours(s.display);
    return true;
}

bool closeOutput(HitOutput& out) {
    bool ok = true;
    if (out.file) {
        errno = 0;
        if (!out.file.close()) {
            if (!out.failed()) {
                out.failure = "Can't finish writing " + out.fileName;
                out.reason = errno != 0 ? std::strerror(errno) : "the file could not be closed";
            }
            ok = false;
        }
    }
    if (out.printer) {
        std::string error;
        if (!out.printer->finish(error)) {
            if (!out.failed()) {
                out.failure = "Printing could not be finished:";
                out.reason = error;
            }
            ok = false;
        }
        out.printer.reset();
    }
    return ok;
}

void showOutputFailure(Session& s, const HitOutput& out) {
    holdClockEvent(s.traps);
    hideCursor(s.display);
    setFieldColours(s.display);
    printAt(s.display, std::string(kHitLineWidth + 1, ' '), 12, 17);
    printAt(s.display, std::string(kHitLineWidth + 1, ' '), 13, 17);
    auto [first, second] = failureLines(out.failure, out.reason);
    printAt(s.display, first, 12, 18);
    printAt(s.display, second, 13, 18);
    setNormalColours(s.display);
    releaseClockEvent(s.traps);
    showAlert(s.display, boxLine(out.failure));
    waitOrKey(s.display, kFailurePause);
}

}  // namespace rtaf
