#!/usr/bin/env bash
# Installation: installs this build to a scratch prefix (twice, as an upgrade
# does, and once more through DESTDIR) and checks exactly what lands there,
# then runs the installed reader where there is no terminal: --version and
# --help answer on standard output with status 0, a reading run refuses with
# status 1 and a reason.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cmake=$1
build=$2
source=$3
version=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rtaf-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

install_to() {
    local log
    log=$("$cmake" --install "$build" "$@" 2>&1) || fail "cmake --install $*:"$'\n'"$log"
}

# What an installation holds, relative to its prefix: files, then links.
expected_files="bin/RTAF
share/man/man1/RTAF.1
share/rtaf/book/tafhelp.txt
share/rtaf/book/tafinfo.txt
share/rtaf/book/taftitle.ovl
share/rtaf/book/taftxt.dat"
expected_links="bin/rtaf -> RTAF
share/man/man1/rtaf.1 -> RTAF.1"

check_tree() {
    local root=$1
    [ "$(cd "$root" && find . -type f | sed 's|^\./||' | sort)" = "$expected_files" ] ||
        fail "files under $root:"$'\n'"$(cd "$root" && find . ! -type d | sort)"
    local links
    links=$(cd "$root" && find . -type l | sed 's|^\./||' | sort | while read -r l; do
        echo "$l -> $(readlink "$l")"
    done)
    [ "$links" = "$expected_links" ] || fail "links under $root:"$'\n'"$links"
    [ -x "$root/bin/RTAF" ] || fail "$root/bin/RTAF is not executable"
    cmp -s "$root/share/man/man1/RTAF.1" "$source/doc/RTAF.1" || fail "the installed manual page differs"
    for f in taftxt.dat taftitle.ovl tafhelp.txt tafinfo.txt; do
        cmp -s "$root/share/rtaf/book/$f" "$build/book/$f" || fail "the installed $f differs from the build's"
    done
}

prefix=$scratch/prefix
install_to --prefix "$prefix"
install_to --prefix "$prefix"  # again over the first: the links are replaced
check_tree "$prefix"
# The manifest lists the links too, so that an uninstall removes them.
for path in bin/rtaf share/man/man1/rtaf.1 bin/RTAF; do
    grep -qxF "$prefix/$path" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $path"
done

DESTDIR=$scratch/stage install_to --prefix /opt/rtaf
check_tree "$scratch/stage/opt/rtaf"

# The installed reader, started through its lower-case name from an unrelated
# folder, with no terminal anywhere.
cd "$scratch"
run() {
    set +e
    "$prefix/bin/rtaf" "$@" </dev/null >out 2>err
    status=$?
    set -e
}
run --version
[ "$status" -eq 0 ] || fail "rtaf --version ended with status $status: $(cat err)"
[ "$(cat out)" = "RTAF $version" ] || fail "rtaf --version wrote: $(cat out)"
[ ! -s err ] || fail "rtaf --version wrote on standard error: $(cat err)"

run MONO --help NS
[ "$status" -eq 0 ] || fail "rtaf --help ended with status $status: $(cat err)"
head -n 1 out | grep -q "COMMAND LINE ARGUMENTS" || fail "rtaf --help wrote: $(cat out)"
[ "$(wc -l <out)" -eq 12 ] || fail "rtaf --help wrote $(wc -l <out) lines, not 12"

run Reader
[ "$status" -eq 1 ] || fail "rtaf without a terminal ended with status $status"
grep -q "must be a terminal" err || fail "rtaf without a terminal said: $(cat err)"
[ ! -e TAFINI.DAT ] && [ ! -e tafini.dat ] || fail "rtaf without a terminal created the bookmark file"

echo "installation checked in $prefix"
