#!/usr/bin/env bash
# The short fuzzing run of the tests: builds the libFuzzer harnesses with clang
# in a build folder of their own and runs each for a few seconds from its seed
# corpus. Exits 77 (skipped) when clang or its libFuzzer runtime is missing.
#
#   smoke.sh <source folder> <build folder> [cmake generator]
#
# RTAF_FUZZ_SECONDS sets the seconds per harness (default 10).
set -euo pipefail
src=$1
out=$2
generator=${3:-Ninja}
seconds=${RTAF_FUZZ_SECONDS:-10}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "SKIPPED: clang++ is not installed; the fuzzers were not built or run"
    exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "SKIPPED: clang++ has no libFuzzer runtime (-fsanitize=fuzzer); the fuzzers were not built or run"
    exit 77
fi

cmake -S "$src" -B "$out" -G "$generator" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DRTAF_FUZZ=ON -DBUILD_TESTING=OFF -DRTAF_WERROR=OFF >/dev/null
cmake --build "$out" --target fuzz_book fuzz_bookmark fuzz_texts

# The findings of a crash go to the build folder; inputs the run adds to the
# corpus go to a scratch folder, so the committed corpus stays as it is.
mkdir -p "$out/fuzz-artifacts"
for name in book bookmark texts; do
    echo "== fuzz_$name, $seconds s =="
    mkdir -p "$probe/$name"
    log="$out/fuzz-artifacts/$name.log"
    status=0
    "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$out/fuzz-artifacts/$name-" "$probe/$name" "$src/fuzz/corpus/$name" >"$log" 2>&1 ||
        status=$?
    grep -E '^(#[0-9]+ +(INITED|DONE)|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzz_$name failed (status $status); the input is in $out/fuzz-artifacts/"
        exit 1
    fi
done
