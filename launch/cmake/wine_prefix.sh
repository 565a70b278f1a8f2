#!/usr/bin/env bash
# The Wine prefix of one test run: wine_prefix.sh create HOST | wine_prefix.sh stop
#
# create: makes a new prefix at WINEPREFIX, set to report Windows 10 (a new prefix reports
# Windows 7, on which the Windows Node.js refuses to start), and checks that HOST starts in it.
# stop: ends the prefix's wineserver, and with it every Wine process of the prefix.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX names the Wine prefix}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine="${LAUNCH_WINE:-/usr/lib/wine/wine64}"
wineserver="${LAUNCH_WINESERVER:-/usr/lib/wine/wineserver}"

case "${1:-}" in
  create)
    host="${2:?the Windows Node.js to check}"
    # A server left from an earlier run of this prefix goes with it.
    [ -d "$WINEPREFIX" ] && { WINEDEBUG=-all "$wineserver" -k 2>/dev/null || true; }
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: nothing here needs them, and their installers would ask.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$here/wine_run.sh" winecfg -v win10
    release="$("$here/wine_run.sh" "$host" -p "require('node:os').release()")"
    echo "Windows release reported to the host: $release"
    [[ "$release" == 10.* ]]
    ;;
  stop)
    WINEDEBUG=-all "$wineserver" -k || true
    ;;
  *)
    echo "usage: wine_prefix.sh create HOST | stop" >&2
    exit 2
    ;;
esac
