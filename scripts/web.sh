#!/usr/bin/env bash
# Builds the reader for a web browser into build-web/site/ (index.html and
# the files it loads), installing emscripten when it is missing.
#   bash scripts/web.sh                 build the site
#   bash scripts/web.sh --serve [PORT]  build it and serve it on localhost (8000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build-web
serve=false
port=8000
case "${1:-}" in
    --serve) serve=true; port=${2:-8000} ;;
    "") ;;
    *) echo "usage: bash scripts/web.sh [--serve [PORT]]" >&2; exit 2 ;;
esac

install_packages() {
    echo "Installing: $*"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ ${#need[@]} -eq 0 ] || install_packages "${need[@]}"
# Debian's emscripten runs its tools with the first node on the PATH, which
# needs Debian's node modules when it is another node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The sample book is generated natively: its generator cannot run as WebAssembly.
mkdir -p "$out/native" "$out/book"
if [ ! -x "$out/native/make_sample_book" ] ||
   [ "$top/tools/make_sample_book.cpp" -nt "$out/native/make_sample_book" ]; then
    g++ -std=c++20 -O1 -o "$out/native/make_sample_book" "$top/tools/make_sample_book.cpp"
fi
"$out/native/make_sample_book" "$out/book" >/dev/null

emcmake cmake -S "$top" -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DRTAF_WERROR=ON -DRTAF_WEB_BOOK="$out/book" >/dev/null
cmake --build "$out/wasm" -j 2 --target rtaf_web

site=$out/site
rm -rf "$site"
mkdir -p "$site"
cp "$top"/web/index.html "$top"/web/style.css "$top"/web/page.js "$site"/
cp "$out"/wasm/out/rtaf.js "$out"/wasm/out/rtaf.wasm "$out"/wasm/out/rtaf.data "$site"/
echo "web.sh: the site is in $site ($(du -cb "$site"/* | tail -1 | cut -f1) bytes)"

if $serve; then
    echo "web.sh: serving on http://localhost:$port/ (Ctrl+C stops)"
    cd "$site" && exec python3 -m http.server --bind 127.0.0.1 "$port"
fi
