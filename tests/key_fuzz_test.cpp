// Random key streams driven through the whole reader on the virtual machine,
// on the sample book and on damaged copies of it. Between any two keys the
// rules of reader_invariants.h must hold, no key may be left unread for long,
// the program must never poll without waiting, and every end must be an
// orderly one with status 0. The books, titles and viewer texts must come out
// unchanged and the bookmark file must keep whole records.
//
// The run is fixed by a seed, so a failure repeats. RTAF_FUZZ_KEYS sets the
// number of keys per book (longer runs), RTAF_FUZZ_SEED the seed; see
// fuzz/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "app/reader.h"
#include "book/book.h"
#include "book/data_files.h"
#include "bookmarks/bookmark_file.h"
#include "fuzz_settings.h"
#include "platform/key_codes.h"
#include "platform/virtual/virtual_machine.h"
#include "reader_invariants.h"
#include "scratch_folder.h"
#include "session/session.h"

namespace rtaf {
namespace {

constexpr std::size_t kTextStart = 19080;
constexpr long kDefaultKeysPerBook = 1000;
constexpr std::uint32_t kDefaultSeed = 20250607;
// Keys queued for one run of the reader; a run that does not end by itself
// before they are used up is stopped there and the next run takes over.
constexpr long kKeysPerRun = 300;
// Keys that may wait unread at any moment: bursts typed without a pause.
constexpr std::size_t kMaxUnreadKeys = 12;
// Simulated time one key may cost beyond the pause scripted after the key
// before it: time passes only while the program waits, so this is the sound
// of its alerts.
constexpr double kMaxSecondsPerKey = 5.0;

struct FuzzKey {
    KeyStroke stroke;
    std::string name;
    double pauseAfter = -1;  // below 0: a random pause
};
using FuzzKeys = std::vector<FuzzKey>;

FuzzKey ordinary(std::uint8_t ch) {
    std::string name;
    if (ch >= 33 && ch <= 126) {
        name = std::string("'") + static_cast<char>(ch) + "'";
    } else {
        name = "byte " + std::to_string(ch);
    }
    if (ch == ' ') name = "Space";
    if (ch == chr::kEnter) name = "Enter";
    if (ch == chr::kEsc) name = "Esc";
    if (ch == chr::kBackspace) name = "Backspace";
    if (ch == chr::kTab) name = "Tab";
    return {KeyStroke{ch, scanCodeOfChar(ch), 0}, name};
}

FuzzKey extended(std::uint8_t scanCode, std::string name, std::uint8_t shiftState = 0) {
    return {KeyStroke{0, scanCode, shiftState}, std::move(name)};
}

std::string shiftName(std::uint8_t shiftState) {
    std::string name;
    if (shiftState & shift::kCtrl) name += "Ctrl+";
    if (shiftState & shift::kAlt) name += "Alt+";
    if (shiftState & (shift::kLeftShift | shift::kRightShift)) name += "Shift+";
    if (shiftState & shift::kNumLock) name += "NumLock+";
    if (shiftState & shift::kScrollLock) name += "ScrollLock+";
    return name;
}

FuzzKey altLetter(char letter, std::uint8_t extra) {
    const auto shiftState = static_cast<std::uint8_t>(shift::kAlt | extra);
    return extended(scanCodeOfChar(static_cast<std::uint8_t>(letter)),
                    shiftName(shiftState) + static_cast<char>(std::toupper(letter)), shiftState);
}

// Every key the reader tells apart, and many it does not, with how often each
// comes up. Reading keys and Esc come often, the immediate exit rarely, so a
// run reaches the dialogs and goes some way into them.
class KeyAlphabet {
  public:
    // One key, or a few typed as one step (a menu choice, a word and Enter).
    FuzzKeys next(std::mt19937& rng) {
        std::uniform_real_distribution<double> pick(0, total_);
        double at = pick(rng);
        for (const Entry& entry : entries_) {
            if (at < entry.weight) return entry.make(rng);
            at -= entry.weight;
        }
        return entries_.back().make(rng);
    }

  private:
    struct Entry {
        double weight;
        std::function<FuzzKeys(std::mt19937&)> make;
    };
    static int uniform(std::mt19937& rng, int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    }
    void addSteps(double weight, std::function<FuzzKeys(std::mt19937&)> make) {
        entries_.push_back({weight, std::move(make)});
        total_ += weight;
    }
    void add(double weight, std::function<FuzzKey(std::mt19937&)> make) {
        addSteps(weight, [make](std::mt19937& rng) { return FuzzKeys{make(rng)}; });
    }
    void add(double weight, FuzzKey key) {
        addSteps(weight, [key](std::mt19937&) { return FuzzKeys{key}; });
    }
    // Text typed at a prompt, a short moment between the keys, then Enter.
    static FuzzKeys typed(const std::string& text, bool enter) {
        FuzzKeys keys;
        for (const char c : text) {
            keys.push_back(ordinary(static_cast<std::uint8_t>(c)));
            keys.back().pauseAfter = 0.05;
        }
        if (enter) keys.push_back(ordinary(chr::kEnter));
        return keys;
    }

  public:
    KeyAlphabet() {
        // Paging.
        add(6, ordinary(' '));
        add(5, ordinary(chr::kEnter));
        add(6, extended(scan::kDown, "Down"));
        add(5, extended(scan::kUp, "Up"));
        add(6, extended(scan::kPgDn, "PgDn"));
        add(5, extended(scan::kPgUp, "PgUp"));
        add(3, extended(scan::kHome, "Home"));
        add(3, extended(scan::kEnd, "End"));
        // Function keys, plain and with a shift key.
        add(3, extended(scan::kF1, "F1"));
        add(5, extended(scan::kF2, "F2"));
        for (std::uint8_t n = 3; n <= 6; ++n)
            add(2, extended(static_cast<std::uint8_t>(scan::kF1 + n - 1), "F" + std::to_string(n)));
        add(1, [](std::mt19937& rng) {
            const int n = uniform(rng, 7, 10);
            return extended(static_cast<std::uint8_t>(scan::kF1 + n - 1), "F" + std::to_string(n));
        });
        add(1, [](std::mt19937& rng) {
            const int n = uniform(rng, 1, 10);
            const std::uint8_t shifts[] = {shift::kLeftShift, shift::kCtrl, shift::kAlt};
            const std::uint8_t shiftState = shifts[uniform(rng, 0, 2)];
            return extended(static_cast<std::uint8_t>(scan::kF1 + n - 1),
                            shiftName(shiftState) + "F" + std::to_string(n), shiftState);
        });
        // Ending and the hot keys, with shift variants that are not hot keys.
        add(5, ordinary(chr::kEsc));
        add(0.4, altLetter('x', 0));
        add(0.3, altLetter('x', shift::kNumLock | shift::kScrollLock));
        add(0.6, altLetter('x', shift::kLeftShift));
        add(1.2, altLetter('m', 0));
        add(0.4, altLetter('m', shift::kRightShift));
        add(0.4, altLetter('m', shift::kCtrl));
        add(0.5, [](std::mt19937& rng) {
            return altLetter(static_cast<char>(uniform(rng, 'a', 'z')), 0);
        });
        // Other extended keys.
        add(0.7, extended(scan::kLeft, "Left"));
        add(0.7, extended(scan::kRight, "Right"));
        add(0.5, extended(scan::kInsert, "Ins"));
        add(0.5, extended(scan::kDelete, "Del"));
        add(0.5, extended(scan::kCtrlHome, "Ctrl+Home", shift::kCtrl));
        add(0.5, [](std::mt19937& rng) {
            const auto code = static_cast<std::uint8_t>(uniform(rng, 1, 255));
            return extended(code, "scan " + std::to_string(code));
        });
        // Typed text: answers, digits for the menus and go-tos, names, phrases.
        add(3, [](std::mt19937& rng) {
            return ordinary(static_cast<std::uint8_t>("yYnN"[uniform(rng, 0, 3)]));
        });
        add(1, ordinary('q'));
        add(0.5, ordinary('Q'));
        add(6, [](std::mt19937& rng) {
            return ordinary(static_cast<std::uint8_t>(uniform(rng, '0', '9')));
        });
        add(7, [](std::mt19937& rng) {
            const int c = uniform(rng, 0, 51);
            return ordinary(static_cast<std::uint8_t>(c < 26 ? 'a' + c : 'A' + c - 26));
        });
        add(1, ordinary('<'));
        // Printable punctuation, never '/': a typed output file name must stay
        // inside the scratch folder.
        add(1, [](std::mt19937& rng) {
            std::uint8_t c = '/';
            while (c == '/' || std::isalnum(c))
                c = static_cast<std::uint8_t>(uniform(rng, 33, 126));
            return ordinary(c);
        });
        // Whole steps into the tools menu and its prompts: a choice after F2
        // (the menu shows it for half a second), words of the book, numbers
        // of chapters and pages, names of output files.
        addSteps(4, [](std::mt19937& rng) {
            FuzzKeys keys = {extended(scan::kF2, "F2"),
                             ordinary(static_cast<std::uint8_t>("1234566rR"[uniform(rng, 0, 8)]))};
            keys[0].pauseAfter = 0.2;
            keys[1].pauseAfter = 0.6;
            return keys;
        });
        addSteps(4, [](std::mt19937& rng) {
            static const char* const kWords[] = {"amber",
                                                 "FOLIO",
                                                 "Tobias",
                                                 "Ida",
                                                 "the",
                                                 "binder's apprentice",
                                                 "THE BINDER'S APPRENTICE",
                                                 "Tanners Row",
                                                 "zzz",
                                                 "a"};
            return typed(kWords[uniform(rng, 0, 9)], rng() % 4 != 0);
        });
        addSteps(3, [](std::mt19937& rng) {
            const int kind = uniform(rng, 0, 9);
            const int n = kind < 5   ? uniform(rng, 1, 24)
                          : kind < 8 ? uniform(rng, 1, 240)
                                     : uniform(rng, -5, 99999);
            return typed(std::to_string(n), rng() % 4 != 0);
        });
        // Output file names, the reader's own files among them: the runs must
        // leave those as they were.
        addSteps(1.5, [](std::mt19937& rng) {
            static const char* const kNames[] = {"TAFINI.DAT",   "taftxt.dat", "TafHelp.TXT",
                                                 "taftitle.ovl", ".",          "missing/hits.txt"};
            const int pick = uniform(rng, 0, 11);
            return typed(pick < 6 ? kNames[pick] : "hits" + std::to_string(pick) + ".txt", true);
        });
        add(2, ordinary(chr::kBackspace));
        add(0.5, ordinary(chr::kTab));
        add(0.5, [](std::mt19937& rng) {
            std::uint8_t c = '/';
            while (c == '/') c = static_cast<std::uint8_t>(uniform(rng, 1, 255));
            return ordinary(c);
        });
    }

  private:
    std::vector<Entry> entries_;
    double total_ = 0;
};

// The pause after a key: mostly short, sometimes long enough for a timed
// message to end by itself, now and then a whole minute for the clock, and
// sometimes none, so that keys arrive together.
double randomPause(std::mt19937& rng) {
    const double p = std::uniform_real_distribution<double>(0, 1)(rng);
    auto between = [&rng](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    if (p < 0.05) return 0;
    if (p < 0.75) return between(0.02, 0.4);
    if (p < 0.95) return between(0.5, 3.5);
    if (p < 0.99) return between(3.5, 8);
    return 61;
}

// --- the books -------------------------------------------------------------

std::string sampleBook() {
    return testing::sampleBookBytes();
}

// Cut in the middle of a line: the last line has no line end.
std::string truncatedBook() {
    std::string b = sampleBook();
    std::size_t cut = kTextStart + 47'300;
    while (b[cut] == '\r' || b[cut] == '\n') ++cut;
    b.resize(cut);
    return b;
}

// No line end at all after the start of the text.
std::string bookWithoutLineEnds() {
    std::string b = sampleBook();
    b.erase(std::remove(b.begin() + kTextStart, b.end(), '\r'), b.end());
    return b;
}

// Lines of hundreds of characters, one of them longer than a whole block.
std::string bookWithLongLines() {
    std::string b = sampleBook();
    std::mt19937 rng(7);
    for (std::size_t i = kTextStart; i < b.size(); ++i) {
        const bool inHugeLine = i > kTextStart + 60'000 && i < kTextStart + 85'000;
        if (b[i] == '\r' && (inHugeLine || rng() % 6 != 0)) b[i] = ' ';
    }
    return b;
}

// Bytes no book should hold, anywhere in the file: chapter marks naming no
// row of the chapter table (152-157, 159-255), page marks with no digits or
// odd ones, control bytes of terminals (Esc, BEL), NUL.
std::string bookWithStrayBytes() {
    std::string b = sampleBook();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> stride(1, 500);
    for (std::size_t i = stride(rng); i < b.size(); i += static_cast<std::size_t>(stride(rng))) {
        switch (rng() % 4) {
            case 0:
                b[i] = static_cast<char>(152 + rng() % 6);
                break;
            case 1:
                b[i] = static_cast<char>(159 + rng() % 97);
                break;
            case 2:
                b[i] = "\x00\x07\x1b\x9b\x7f"[rng() % 5];
                break;
            default:
                b[i] = static_cast<char>(158);
                break;
        }
    }
    return b;
}

// Marks on and around every multiple of the block size from the start of
// the text, at the ends of the stretches the section screens read, and as
// the last byte of the file.
std::string bookWithMarksAtBlockBorders() {
    std::string b = sampleBook();
    const std::string marks = "\x9e\x31\x32\x33\r\x80\x97\xa5\x9e\r\x98\x9e";
    std::vector<std::size_t> borders;
    for (std::size_t at = kTextStart - 1; at < b.size(); at += 20'000) borders.push_back(at);
    for (std::size_t end : {2158u + 17665u, 468853u + 21890u, 493504u + 10000u})
        borders.push_back(end - 1);
    std::size_t k = 0;
    for (const std::size_t border : borders) {
        for (std::size_t i = border - 6; i <= border + 6 && i < b.size(); ++i)
            b[i] = marks[k++ % marks.size()];
    }
    b.back() = static_cast<char>(158);
    return b;
}

// Short lines made of marks all through the text: every block border falls
// among them, and blocks hold more line ends than the line index.
std::string bookOfDenseMarks() {
    std::string b = sampleBook();
    const std::string pattern =
        "\r\x9e"
        "12\r\x85 x\r\xa5\r\x9e"
        "7\r\x9e\r\x97"
        "a\r\x80";
    for (std::size_t i = kTextStart; i < b.size(); ++i)
        b[i] = pattern[(i - kTextStart) % pattern.size()];
    return b;
}

struct BookCase {
    const char* name;
    std::string (*make)();
    friend void PrintTo(const BookCase& book, std::ostream* out) { *out << book.name; }
};

const BookCase kBooks[] = {
    {"SampleBook", sampleBook},          {"Truncated", truncatedBook},
    {"NoLineEnds", bookWithoutLineEnds}, {"LongLines", bookWithLongLines},
    {"StrayBytes", bookWithStrayBytes},  {"MarksAtBlockBorders", bookWithMarksAtBlockBorders},
    {"DenseMarks", bookOfDenseMarks},
};

// Bookmarks for the names the runs use, at places a stored record could
// name: before the file, in the front matter, at the end, past the end.
std::string startingBookmarks(std::int64_t bookSize) {
    auto record = [](const char* name, const char* chapter, const char* page, const char* line,
                     long long position) {
        return encodeBookmark({name, chapter, page, line, std::to_string(position)});
    };
    return record("Fuzz", " 2", " 30", " 12", -500) + record("Reader", " 99", "-3", " 70", 20) +
           record("Sample", " 24", " 900", " 1", bookSize - 245) +
           record("Zed", " 1", " 1", " 1", bookSize + 100'000);
}

// --- the run -----------------------------------------------------------------

struct FuzzFailure {
    std::string what;
};

class KeyFuzzTest : public ::testing::TestWithParam<BookCase> {
  protected:
    void SetUp() override {
        book = GetParam().make();
        folder.copySampleBook();
        folder.write("taftxt.dat", book);
        folder.write(kBookmarkFileName, startingBookmarks(static_cast<std::int64_t>(book.size())));
        for (const char* name : {"taftitle.ovl", "tafhelp.txt", "tafinfo.txt"})
            texts.push_back(folder.read(name));
    }

    // Starts one run of the reader with options and a video mode drawn from rng.
    void setUpRun(VirtualMachine& vm, std::mt19937& rng, std::string& description) {
        static const char* const kTails[] = {"",     "",          "",          "",
                                             "Fuzz", "Reader",    "Sample",    "Zed",
                                             "NS",   "NS Sample", "MONO Fuzz", "mono ns reader"};
        const std::string tail = kTails[rng() % std::size(kTails)];
        vm.setCommandTail(tail);
        const unsigned mode = rng() % 100;
        const int videoMode = mode < 86 ? 3 : mode < 92 ? 7 : mode < 96 ? 1 : 0;
        vm.setVideoMode(videoMode);
        if (rng() % 10 == 0) vm.setEnvironment({rng() % 2 ? "TAF=NS" : "TAF=MONO"});
        description = "tail \"" + tail + "\", video mode " + std::to_string(videoMode);
    }

    void fuzz(std::uint32_t seed, long keyCount) {
        std::mt19937 rng(seed);
        KeyAlphabet alphabet;
        FuzzKeys keys;
        while (static_cast<long>(keys.size()) < keyCount) {
            for (FuzzKey& key : alphabet.next(rng)) {
                if (key.pauseAfter < 0) key.pauseAfter = randomPause(rng);
                keys.push_back(std::move(key));
            }
        }
        keys.resize(static_cast<std::size_t>(keyCount));

        long next = 0;
        int runs = 0;
        while (next < keyCount) {
            ++runs;
            VirtualMachine vm;
            Session s(vm, folder.path());
            std::string setting;
            setUpRun(vm, rng, setting);
            const long queued = std::min(kKeysPerRun, keyCount - next);
            for (long i = 0; i < queued; ++i) {
                const FuzzKey& key = keys[static_cast<std::size_t>(next + i)];
                vm.pressStroke(key.stroke);
                if (key.pauseAfter > 0) vm.pause(key.pauseAfter);
            }
            double lastKeyAt = 0;
            vm.setKeyObserver([&] {
                std::string broken = testing::brokenSessionRule(s);
                if (broken.empty()) broken = testing::brokenHeaderRule(s);
                if (broken.empty()) broken = testing::brokenBookmarkFileRule(folder.path());
                if (broken.empty() && s.traps.typeAhead.size() > kMaxUnreadKeys)
                    broken = std::to_string(s.traps.typeAhead.size()) + " keys wait unread";
                if (broken.empty() && vm.keysDelivered() > 0) {
                    const FuzzKey& before =
                        keys[static_cast<std::size_t>(next + vm.keysDelivered() - 1)];
                    const double spent = vm.elapsed() - lastKeyAt - before.pauseAfter;
                    if (spent > kMaxSecondsPerKey)
                        broken =
                            "the key before took " + std::to_string(spent) + " s of simulated time";
                }
                lastKeyAt = vm.elapsed();
                if (!broken.empty()) throw FuzzFailure{broken};
            });

            std::optional<ProgramEnd> end;
            std::string failure;
            try {
                end = runReader(s);
            } catch (const ScriptExhausted&) {
            } catch (const FuzzFailure& f) {
                failure = f.what;
            } catch (const SpinDetected& e) {
                failure = e.what();
            } catch (const std::exception& e) {
                failure = std::string("unexpected exception: ") + e.what();
            }
            simulated += vm.elapsed();
            if (failure.empty()) failure = testing::brokenSessionRule(s);
            if (failure.empty()) failure = testing::brokenBookmarkFileRule(folder.path());
            if (failure.empty() && end && end->status != 0)
                failure = "ended with status " + std::to_string(end->status) + ": " + end->message;
            if (!failure.empty()) {
                ADD_FAILURE() << report(failure, seed, runs, setting, keys, next, vm, s);
                return;
            }
            next += std::max(vm.keysDelivered(), 1L);
            ++(end ? endedRuns : stoppedRuns);
            if (s.book.blockOffset >= 1) ++readingRuns;
        }
        std::printf(
            "%s: %ld keys, %d runs of the reader (%d reached the book, %d ended by themselves, %d "
            "stopped "
            "at the end of their keys), %.0f s of simulated time\n",
            GetParam().name, keyCount, runs, readingRuns, endedRuns, stoppedRuns, simulated);
        EXPECT_EQ(folder.read("taftxt.dat"), book) << "the book file changed";
        const char* names[] = {"taftitle.ovl", "tafhelp.txt", "tafinfo.txt"};
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(folder.read(names[i]), texts[i]) << names[i];
    }

    // Everything needed to see what happened and to repeat it.
    static std::string report(const std::string& failure, std::uint32_t seed, int run,
                              const std::string& setting, const FuzzKeys& keys, long first,
                              const VirtualMachine& vm, const Session& s) {
        std::ostringstream out;
        out << failure << "\n  seed " << seed << ", run " << run << " (" << setting << "), "
            << vm.keysDelivered() << " keys into the run, key " << first + vm.keysDelivered()
            << " of the stream\n  last keys:";
        const long last = first + vm.keysDelivered();
        for (long i = std::max(first, last - 16); i < last; ++i) {
            const FuzzKey& key = keys[static_cast<std::size_t>(i)];
            out << ' ' << key.name << " (" << key.pauseAfter << " s)";
        }
        out << "\n  blockOffset " << s.book.blockOffset << ", nextLine " << s.view.nextLine << ", lineCount "
            << s.book.lineCount << "\n  screen:\n";
        for (int r = 1; r <= TextScreen::kRows; ++r) out << "  |" << vm.row(r) << "|\n";
        return out.str();
    }

    testing::ScratchFolder folder;
    std::string book;
    std::vector<std::string> texts;
    int readingRuns = 0;
    int endedRuns = 0;
    int stoppedRuns = 0;
    double simulated = 0;
};

TEST_P(KeyFuzzTest, RandomKeysKeepTheReaderSound) {
    std::uint32_t index = 0;
    while (std::string(kBooks[index].name) != GetParam().name) ++index;
    const auto seed =
        static_cast<std::uint32_t>(testing::fuzzSetting("RTAF_FUZZ_SEED", kDefaultSeed)) + index;
    const long keys = testing::fuzzSetting("RTAF_FUZZ_KEYS", kDefaultKeysPerBook);
    fuzz(seed, keys);
}

INSTANTIATE_TEST_SUITE_P(Books, KeyFuzzTest, ::testing::ValuesIn(kBooks),
                         [](const ::testing::TestParamInfo<BookCase>& book) {
                             return book.param.name;
                         });

}  // namespace
}  // namespace rtaf
