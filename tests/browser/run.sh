#!/usr/bin/env bash
# Runs the browser tests on a built site (default build-web/site), installing
# Debian's chromium, its driver and python3-selenium when they are missing.
# Debian's own python3 is used: selenium is installed into it, and another
# python3 may come first on the PATH.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
site=${1:-$top/build-web/site}

need=()
command -v chromium >/dev/null || need+=(chromium)
command -v chromedriver >/dev/null || need+=(chromium-driver)
/usr/bin/python3 -c "import selenium" 2>/dev/null || need+=(python3-selenium)
if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
exec /usr/bin/python3 "$top/tests/browser/browser_test.py" "$site" -v
