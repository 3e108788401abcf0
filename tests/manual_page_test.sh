#!/usr/bin/env bash
# The manual page: renders without a single groff warning at the width of an
# 80-column terminal, carries the program's version, and names every option
# word, environment variable, data file and hot key the reader knows.
# Usage: manual_page_test.sh PAGE VERSION
set -euo pipefail
page=$1
version=$2
if ! command -v groff >/dev/null; then
    echo "groff is not installed (scripts/setup.sh installs it): skipped"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

render() { groff -man -ww -rLL=78n -rLT=78n "$@" "$page"; }
warnings=$(render -z 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warnings:"$'\n'"$warnings"

text=$(render -Tascii -P-cbou 2>/dev/null)
grep -q "RTAF $version" <<<"$text" || fail "the page does not carry the version RTAF $version"
for word in MONO NS '?' '/?' --help --version DOPRNTAF \
            TAF NO_COLOR RTAF_PRINTER RTAF_NO_MOUSE --no-mouse TERM \
            taftxt.dat taftitle.ovl tafhelp.txt tafinfo.txt TAFINI.DAT \
            Alt+M Alt+X; do
    grep -qF -- "$word" <<<"$text" || fail "the page does not mention $word"
done
echo "manual page renders cleanly"
