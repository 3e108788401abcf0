#!/usr/bin/env bash
# Builds the reader and the sample book, then starts the reader on the sample
# book. Arguments are passed to the reader (for example: MONO NS Sample).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target RTAF sample_book >/dev/null
cd "$top/build/book"
exec "$top/build/RTAF" "$@"
