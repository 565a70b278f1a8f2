#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest: wine_run.sh PROGRAM [ARGUMENTS...]
#
# WINEPREFIX must name the prefix that wine_prefix.sh made. Under Wine a pipe as standard output
# fails and standard input must not wait, so the program reads /dev/null and writes to a file that
# is printed when it ends. The exit status is the program's.
set -uo pipefail

: "${WINEPREFIX:?WINEPREFIX names the Wine prefix to run in}"
wine="${LAUNCH_WINE:-/usr/lib/wine/wine64}"

output="$(mktemp)"
trap 'rm -f "$output"' EXIT
# Headless: no window can open (and none can wait for a user).
env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all "$wine" "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
exit "$status"
