#!/usr/bin/env bash
# Builds the reader and the sample book, then starts the reader on the sample
# book. Arguments are passed to the reader (for example: MONO NS Sample).
# The build's progress and any compiler errors go to standard error before the
# reader takes the screen.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
if ! log=$(cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1); then
    printf '%s\n' "$log" >&2
    echo "run.sh: configuring the build failed (see above); the reader was not started." >&2
    exit 1
fi
if ! cmake --build "$top/build" --target RTAF sample_book >&2; then
    echo "run.sh: the build failed (see the errors above); the reader was not started." >&2
    exit 1
fi
cd "$top/build/book"
exec "$top/build/RTAF" "$@"
