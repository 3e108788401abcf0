// The whole book scanned inside the process, against the plain scan of the
// same bytes: the search (exact and any-match) and the go-to for a phrase
// that stands once, near the end, so that every scan reads the whole book;
// and paging through the whole book against counting its line ends.
//
// Each book-specific scan reads the book file as the reader does; the plain
// scans are given both ways, over bytes in memory and over the file read in
// blocks, so the ratio shows what the reader's own work costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_loop.h"
#include "bench_machine.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/data_files.h"
#include "nav/go_to.h"
#include "reading/block_loading.h"
#include "reading/page_view.h"
#include "reading/paging.h"
#include "search/search.h"
#include "session/session.h"
#include "ui/output.h"

namespace {

using rtaf::Session;

constexpr const char* kPhrase = "calfskin prepared";
constexpr const char* kPhraseInCapitals = "CALFSKIN PREPARED";
constexpr std::size_t kFileBlock = 15000;  // the search's block length

std::string bookPath() { return std::string(RTAF_BOOK_DIR) + "/taftxt.dat"; }

const std::string& bookBytes() {
    static const std::string bytes = [] {
        std::ifstream in(bookPath(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    return bytes;
}

struct Reader {
    rtaf::bench::QuietMachine machine;
    Session session{machine, RTAF_BOOK_DIR};
    Reader() {
        rtaf::initialiseSession(session);
        rtaf::openBookFile(session.book, session.dataFile(rtaf::kBookFileName));
    }
};

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bookBytes().size()));
}

void plainMemmem(benchmark::State& state) {
    const std::string& book = bookBytes();
    const std::size_t length = std::strlen(kPhrase);
    for (auto _ : state) {
        const void* hit = memmem(book.data(), book.size(), kPhrase, length);
        if (hit == nullptr) state.SkipWithError("the phrase is not in the book");
        benchmark::DoNotOptimize(hit);
    }
    setBytes(state);
}
BENCHMARK(plainMemmem);

// memmem over the book file read in blocks that overlap by the phrase's length.
void plainMemmemFromFile(benchmark::State& state) {
    const std::size_t length = std::strlen(kPhrase);
    std::FILE* file = std::fopen(bookPath().c_str(), "rb");
    std::string block(kFileBlock + length, '\0');
    for (auto _ : state) {
        std::fseek(file, 0, SEEK_SET);
        std::size_t kept = 0;
        int hits = 0;
        for (;;) {
            const std::size_t got = std::fread(block.data() + kept, 1, kFileBlock, file);
            if (got == 0) break;
            const std::size_t size = kept + got;
            const char* from = block.data();
            while (const void* hit = memmem(from, static_cast<std::size_t>(block.data() + size - from), kPhrase, length)) {
                ++hits;
                from = static_cast<const char*>(hit) + 1;
            }
            kept = std::min(size, length - 1);
            std::memmove(block.data(), block.data() + size - kept, kept);
        }
        if (hits != 1) state.SkipWithError("the phrase is not once in the book");
    }
    std::fclose(file);
    setBytes(state);
}
BENCHMARK(plainMemmemFromFile);

void searchScan(benchmark::State& state, bool anyMatch) {
    Reader reader;
    const std::string pattern = anyMatch ? kPhraseInCapitals : kPhrase;
    for (auto _ : state) {
        int hits = 0;
        const auto result = rtaf::scanBook(reader.session, pattern, anyMatch, [&](const rtaf::SearchHit&) {
            ++hits;
            return true;
        });
        if (hits != 1 || !result.foundAny) state.SkipWithError("the search did not find the phrase once");
    }
    setBytes(state);
}
BENCHMARK_CAPTURE(searchScan, exact, false);
BENCHMARK_CAPTURE(searchScan, anyMatch, true);

void goToScan(benchmark::State& state) {
    Reader reader;
    for (auto _ : state) {
        const auto match = rtaf::findInBook(reader.session, kPhraseInCapitals, rtaf::kTextStart);
        if (!match) state.SkipWithError("the go-to did not find the phrase");
        benchmark::DoNotOptimize(match);
    }
    setBytes(state);
}
BENCHMARK(goToScan);

void plainLineCount(benchmark::State& state) {
    const std::string& book = bookBytes();
    for (auto _ : state) {
        long lines = 0;
        for (const char* p = book.data(); (p = static_cast<const char*>(
                                               std::memchr(p, '\r', static_cast<std::size_t>(book.data() + book.size() - p)))) != nullptr;
             ++p) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state);
}
BENCHMARK(plainLineCount);

// PgDn from the start of the text to its end: the line index, the block
// moves and drawing every line on the text screen.
void pageThroughBook(benchmark::State& state) {
    for (auto _ : state) {
        Reader reader;
        Session& s = reader.session;
        rtaf::restoreWindow(s.display);
        s.view.linesToDraw = 26;
        rtaf::loadBlock(s);
        rtaf::showForward(s);
        std::int64_t last = -1;
        int pages = 0;
        while (s.view.positionOffset != last) {
            last = s.view.positionOffset;
            rtaf::forwardStep(s, s.display.windowBottom - 1);
            ++pages;
        }
        state.counters["windows"] = pages;
    }
    setBytes(state);
}
BENCHMARK(pageThroughBook);

}  // namespace

BENCHMARK_MAIN();
