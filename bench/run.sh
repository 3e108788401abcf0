#!/usr/bin/env bash
# Builds the reader as the README's commands do (RelWithDebInfo: -O2) in a tree
# of its own, with the benchmarks, and runs every benchmark:
#   1. the terminal comparison with less, most and vim -R (pty_bench.py),
#   2. the in-process scans of the whole book and the presenter (Google Benchmark),
#   3. the callgrind instruction count of paging through the whole book.
# Arguments go to pty_bench.py, for example: bash bench/run.sh --repeats 3
# (`--quick` for a short run). Results also go to <build>/bench-results/.
# Not part of the tests: nothing here passes or fails on a figure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${RTAF_BENCH_BUILD:-$top/build-bench}
results=$build/bench-results

# What the benchmarks need beyond the ordinary build (scripts/setup.sh):
# the readers compared with, valgrind, Google Benchmark.
bash "$top/scripts/setup.sh"
need=()
for program in less most vim valgrind python3; do
    command -v "$program" >/dev/null || need+=("$program")
done
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" ||
            echo "Could not install ${need[*]}: the comparison runs without what is missing." >&2
    elif command -v sudo >/dev/null; then
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" ||
            echo "Could not install ${need[*]}: the comparison runs without what is missing." >&2
    else
        echo "Missing (install the Debian packages): ${need[*]}" >&2
    fi
fi

# The program measured: the same build type as the README's commands, linked
# statically (RTAF_STATIC) as for every figure in docs/performance.md, so new
# figures stay comparable with them.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DRTAF_BUILD_BENCH=ON \
      -DRTAF_STATIC=ON >/dev/null
targets=(RTAF sample_book page_through)
[ -f /usr/include/benchmark/benchmark.h ] && targets+=(scan_bench presenter_bench)
cmake --build "$build" --target "${targets[@]}"
mkdir -p "$results"

echo "== The reader in an 80 x 25 terminal, beside less, most and vim -R"
python3 "$top/bench/pty_bench.py" --rtaf "RTAF=$build/RTAF" --book "$build/book" --json "$results/terminal.json" "$@" |
    tee "$results/terminal.md"

if [ -x "$build/bench/scan_bench" ]; then
    echo "== Scans of the whole book inside the process"
    "$build/bench/scan_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
        tee "$results/scan_bench.txt"
    echo "== The presenter: one update of the reading view"
    "$build/bench/presenter_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
        tee "$results/presenter_bench.txt"
fi

if command -v valgrind >/dev/null; then
    echo "== Instructions to page through the whole book on the virtual machine (callgrind)"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp "$build/book/"* "$scratch/"
    valgrind --tool=callgrind --callgrind-out-file="$results/page_through.callgrind" \
        "$build/bench/page_through" "$scratch" 2>&1 | grep -E "refs|ended" | tee "$results/page_through.txt"
    callgrind_annotate --inclusive=yes "$results/page_through.callgrind" 2>/dev/null |
        grep -E "rtaf::runMainLoop|rtaf::showForward|rtaf::TextScreen::scrollRect|rtaf::renderLine" |
        tee -a "$results/page_through.txt"
fi
