/*
 * Supplies what the file fuzzers share: one scratch folder per process, whole-file reads and
 * writes in it, failure reports that end the process, script keys, a scripted run of the reader,
 * and the sets of rows a screen may show. `ReaderRun::run` queues every key with its pause before
 * the reader starts. A key observer then checks the session rules and calls the caller's `check`
 * as each key is taken, and once more after the run. `bookLines` builds the sets of allowed rows,
 * and `checkTextWindow` compares the window's rows with them.
 */
#include "fuzz_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/reader.h"
#include "platform/key_codes.h"
#include "reader_invariants.h"
#include "ui/display.h"

namespace rtaf::fuzz {

namespace {

class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtaf-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so `pattern` then holds the name of
        // the folder it made.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratchFolder() {
    static const Folder folder;
    return folder.path();
}

void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(scratchFolder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that could not open also fails here, so a missing folder is reported the same way
    // as a short write.
    if (!out) fail("cannot write " + name + " in the scratch folder");
}

std::string readFile(const std::string& name) {
    std::ifstream in(scratchFolder() / name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fail(const std::string& what, const VirtualMachine* vm) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    if (vm) {
        for (int r = 1; r <= TextScreen::kRows; ++r)
            std::fprintf(stderr, "|%s|\n", vm->row(r).c_str());
    }
    std::abort();
}

ScriptKey key(std::uint8_t ch, bool readingView) {
    // A character key also carries that character's scan code, with no shift keys held.
    return {KeyStroke{ch, scanCodeOfChar(ch), 0}, readingView};
}

ScriptKey extendedKey(std::uint8_t scanCode, bool readingView, std::uint8_t shiftState) {
    return {KeyStroke{0, scanCode, shiftState}, readingView};
}

std::optional<ProgramEnd> ReaderRun::run(const std::string& commandTail,
                                         const std::vector<ScriptKey>& keys,
                                         const std::function<void(std::size_t)>& check) {
    vm.setCommandTail(commandTail);
    // Every key comes after a pause long enough for the screen before it to
    // settle (the greeting waits 1.5 s, a prompt flushes keys typed early).
    vm.pause(1);
    // Every key is queued before the reader runs; the machine hands keys over only as the program
    // reads them. Each pause of 1.6 s is longer than the greeting's 1.5 s.
    for (const ScriptKey& k : keys) {
        vm.pressStroke(k.stroke);
        vm.pause(1.6);
    }
    vm.setIdleAllowance(5);
    auto look = [&](std::size_t index) {
        std::string broken = testing::brokenSessionRule(session);
        if (broken.empty()) broken = testing::brokenHeaderRule(session);
        if (broken.empty() && wholeBookmarkRecords)
            broken = testing::brokenBookmarkFileRule(scratchFolder());
        if (!broken.empty()) fail(broken + " before key " + std::to_string(index), &vm);
        check(index);
    };
    // `keysDelivered()` gives the count of keys taken so far, which is the index `check` is
    // promised.
    vm.setKeyObserver([&] { look(static_cast<std::size_t>(vm.keysDelivered())); });
    std::optional<ProgramEnd> end;
    try {
        end = runReader(session);
    } catch (const ScriptExhausted&) {
    } catch (const SpinDetected&) {
        fail("the program polls without ever waiting", &vm);
    }
    look(static_cast<std::size_t>(vm.keysDelivered()));
    if (end && end->status != 0)
        fail("the run ended with status " + std::to_string(end->status) + ": " + end->message, &vm);
    return end;
}

std::string rstrip(std::string text) {
    text.resize(text.find_last_not_of(' ') + 1);  // npos + 1 is 0
    return text;
}

namespace {

// Bytes outside 32 to `last` are dropped, not counted, so "a\tb" gives "ab". Copying stops once 80
// bytes have been kept.
std::string shown(std::string_view line, unsigned char last) {
    std::string out;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= last) out.push_back(c);
        if (out.size() == 80) break;
    }
    return rstrip(out);
}

std::string_view lineFrom(std::string_view book, std::size_t from) {
    const std::size_t cr = book.find('\r', from);
    // A last line with no CR runs to the end of the book.
    return book.substr(from, cr == std::string_view::npos ? std::string_view::npos : cr - from);
}

}  // namespace

BookLines bookLines(const std::string& book) {
    BookLines lines;
    lines.reading.insert("");
    lines.section.insert("");
    // The `<=` also takes the empty line after a final CR. Adding `line.size() + 1` steps over the
    // CR itself.
    for (std::size_t from = 0; from <= book.size();) {
        const std::string_view line = lineFrom(book, from);
        lines.reading.insert(shown(line, 126));
        // Rows a short stretch does not cover keep the reading view's lines.
        lines.section.insert(shown(line, 126));
        lines.section.insert(shown(line, 125));
        from += line.size() + 1;
    }
    // Where the contents, references and index stretches start.
    for (const std::size_t start : {2158u, 468853u, 493504u}) {
        // The byte just before each stretch starts its first, partial line. Longer books also get
        // the lines at these offsets.
        if (start <= book.size()) lines.section.insert(shown(lineFrom(book, start - 1), 125));
    }
    return lines;
}

void checkTextWindow(const ReaderRun& run, const LineSet& lines, const std::string& view,
                     const LineSet* more) {
    const Session& s = run.session;
    for (int r = kWindowTop; r <= s.display.windowBottom; ++r) {
        const std::string row = rstrip(run.vm.row(r));
        if (!lines.count(row) && !(more && more->count(row)))
            fail("row " + std::to_string(r) + " of the " + view + " shows no line of the book: \"" +
                     row + "\"",
                 &run.vm);
    }
}

}  // namespace rtaf::fuzz
