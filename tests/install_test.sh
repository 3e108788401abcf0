#!/usr/bin/env bash
# Installation: installs this build to a scratch prefix (twice, as an upgrade
# does, and once more through DESTDIR) and checks exactly what lands there,
# then runs the installed reader where there is no terminal: --version and
# --help answer on standard output with status 0, a reading run refuses with
# status 1 and a reason.
# With "absolute" it instead configures and builds the reader afresh the way a
# distribution does, with absolute install folders set at configure time, and
# checks that installing puts everything in those folders, directly and
# through DESTDIR.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION [absolute]
set -euo pipefail
cmake=$1
build=$2
source=$3
version=$4
mode=${5:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rtaf-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

install_to() {
    local log
    log=$("$cmake" --install "$build" "$@" 2>&1) || fail "cmake --install $*:"$'\n'"$log"
}

# What an installation under ROOT holds, exactly: the reader in BIN, the
# manual pages in MAN, the book in DATA/rtaf/book (each relative to ROOT) and
# the licence and README in share/doc/RTAF. Files, links, then contents.
check_tree() {
    local root=$1 bin=$2 man=$3 data=$4
    local expected_files expected_links links
    expected_files=$(printf '%s\n' "$bin/RTAF" "$man/man1/RTAF.1" \
        "$data/rtaf/book/tafhelp.txt" "$data/rtaf/book/tafinfo.txt" \
        "$data/rtaf/book/taftitle.ovl" "$data/rtaf/book/taftxt.dat" \
        share/doc/RTAF/LICENSE share/doc/RTAF/README.md | LC_ALL=C sort)
    expected_links=$(printf '%s\n' "$bin/rtaf -> RTAF" "$man/man1/rtaf.1 -> RTAF.1" | LC_ALL=C sort)
    [ "$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = "$expected_files" ] ||
        fail "files under $root:"$'\n'"$(cd "$root" && find . ! -type d | sort)"
    links=$(cd "$root" && find . -type l | sed 's|^\./||' | LC_ALL=C sort | while read -r l; do
        echo "$l -> $(readlink "$l")"
    done)
    [ "$links" = "$expected_links" ] || fail "links under $root:"$'\n'"$links"
    [ -x "$root/$bin/RTAF" ] || fail "$root/$bin/RTAF is not executable"
    cmp -s "$root/$man/man1/RTAF.1" "$source/doc/RTAF.1" || fail "the installed manual page differs"
    cmp -s "$root/share/doc/RTAF/LICENSE" "$source/LICENSE" || fail "the installed LICENSE differs"
    cmp -s "$root/share/doc/RTAF/README.md" "$source/README.md" || fail "the installed README.md differs"
    for f in taftxt.dat taftitle.ovl tafhelp.txt tafinfo.txt; do
        cmp -s "$root/$data/rtaf/book/$f" "$build/book/$f" || fail "the installed $f differs from the build's"
    done
}

# The installed reader, started through its lower-case name from a folder
# that holds no book, with no terminal anywhere: it finds the installed book.
check_runs() {
    local program=$1
    local here=$scratch/elsewhere
    mkdir -p "$here"
    cd "$here"
    run() {
        set +e
        env -u RTAF_BOOK HOME="$here" RTAF_PRINTER="$here/printed" "$program" "$@" </dev/null >out 2>err
        status=$?
        set -e
    }
    run --version
    [ "$status" -eq 0 ] || fail "rtaf --version ended with status $status: $(cat err)"
    [ "$(cat out)" = "RTAF $version" ] || fail "rtaf --version wrote: $(cat out)"
    [ ! -s err ] || fail "rtaf --version wrote on standard error: $(cat err)"

    run MONO --help NS
    [ "$status" -eq 0 ] || fail "rtaf --help ended with status $status: $(cat err)"
    head -n 1 out | grep -q "^Usage: RTAF" || fail "rtaf --help wrote: $(cat out)"

    # Printing needs no terminal, and shows the installed book was found.
    rm -f printed
    run DOPRNTAF
    [ "$status" -eq 0 ] || fail "rtaf DOPRNTAF ended with status $status: $(cat err)"
    grep -q "Tobias Wren came to Tanners Row" printed || fail "rtaf DOPRNTAF printed no book: $(cat err)"

    run Reader
    [ "$status" -eq 1 ] || fail "rtaf without a terminal ended with status $status"
    grep -q "must be a terminal" err || fail "rtaf without a terminal said: $(cat err)"
    [ -z "$(find "$here" -iname tafini.dat)" ] || fail "rtaf without a terminal created a bookmark file"
    cd "$scratch"
}

if [ "$mode" = absolute ]; then
    # Folders a distribution might choose, none of them the default. The build
    # is the packager's (release, no tests), with this build's compiler and
    # generator.
    prefix=$scratch/usr
    cache=$build/CMakeCache.txt
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    generator=$(sed -n 's/^CMAKE_GENERATOR:[A-Z]*=//p' "$cache")
    build=$scratch/build
    log=$("$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
              -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
              -DCMAKE_INSTALL_BINDIR="$prefix/games" -DCMAKE_INSTALL_MANDIR="$prefix/share/man" \
              -DCMAKE_INSTALL_DATADIR="$prefix/share/games" 2>&1) || fail "configure:"$'\n'"$log"
    log=$("$cmake" --build "$build" --target RTAF sample_book 2>&1) || fail "build:"$'\n'"$log"
    # Without tests there is nothing of them to build, and the program uses
    # the system's shared curses and C++ runtime, whose fixes then reach it.
    ! "$cmake" --build "$build" --target help | grep -E "rtaf_tests|_replay" ||
        fail "BUILD_TESTING=OFF still makes test programs"
    needed=$(readelf -d "$build/RTAF" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    for library in libncursesw libstdc++; do
        grep -q "^$library\.so" <<<"$needed" || fail "RTAF is not linked with the shared $library:"$'\n'"$needed"
    done

    install_to
    install_to  # again over the first: the links are replaced
    check_tree "$prefix" games share/man share/games
    for path in games/rtaf share/man/man1/rtaf.1 games/RTAF; do
        grep -qxF "$prefix/$path" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $path"
    done
    DESTDIR=$scratch/stage install_to
    check_tree "$scratch/stage$prefix" games share/man share/games
    [ "$("$prefix/games/rtaf" --version </dev/null)" = "RTAF $version" ] ||
        fail "the installed rtaf --version did not answer"

    check_runs "$prefix/games/rtaf"

    echo "installation with absolute folders checked in $prefix"
    exit 0
fi

prefix=$scratch/prefix
install_to --prefix "$prefix"
install_to --prefix "$prefix"  # again over the first: the links are replaced
check_tree "$prefix" bin share/man share
# The manifest lists the links too, so that an uninstall removes them.
for path in bin/rtaf share/man/man1/rtaf.1 bin/RTAF; do
    grep -qxF "$prefix/$path" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $path"
done

DESTDIR=$scratch/stage install_to --prefix /opt/rtaf
check_tree "$scratch/stage/opt/rtaf" bin share/man share

check_runs "$prefix/bin/rtaf"

echo "installation checked in $prefix"
