#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Both treat warnings as
# errors and add the long tests (the libFuzzer smoke run, a packager's build
# and installation). Before the tests, a release build made with a packager's
# plain command must compile without a single warning.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
jobs=$(nproc)

# Configures quietly, but shows cmake's messages when it fails.
configure() {
    local log
    if ! log=$(cmake "$@" 2>&1); then
        printf '%s\n' "$log" >&2
        echo "test.sh: configuring failed: cmake $*" >&2
        exit 1
    fi
}
build() {
    cmake --build "$@" || { echo "test.sh: the build failed: cmake --build $*" >&2; exit 1; }
}

configure -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRTAF_WERROR=ON -DRTAF_LONG_TESTS=ON
build "$top/build" -j "$jobs"
configure -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRTAF_SANITIZE=ON \
    -DRTAF_WERROR=ON -DRTAF_LONG_TESTS=ON
build "$top/build-asan" -j "$jobs"

# The packager's build: default options (no -Werror), so its warnings are
# looked for in the log. Only what is compiled shows its warnings: a folder
# whose build failed or warned is removed, so the next run compiles it all.
echo "== release build, default options =="
release=$top/build-release
configure -S "$top" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
cmake --build "$release" -j "$jobs" 2>&1 | tee "$log" || status=$?
if [ "$status" -ne 0 ] || grep -q "warning:" "$log"; then
    rm -rf "$release"
    grep "warning:" "$log" >&2 || true
    echo "test.sh: the release build failed or warned (see above)" >&2
    exit 1
fi
echo "release build: no warnings"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== sanitizer build =="
(cd "$top/build-asan" && ctest --output-on-failure -j "$jobs")
echo "== normal build =="
(cd "$top/build" && ctest --output-on-failure -j "$jobs")

# The web edition: built for the browser and driven in headless Chromium.
echo "== web edition in a browser =="
bash "$top/scripts/web.sh"
bash "$top/tests/browser/run.sh" "$top/build-web/site"
