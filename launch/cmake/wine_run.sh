#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest: wine_run.sh PROGRAM [ARGUMENTS...]
#
# WINEPREFIX must name the prefix that wine_prefix.sh made. Under Wine a pipe as standard output
# fails and standard input must not wait, so the program reads /dev/null and writes to a file that
# is printed when it ends. The exit status is the program's. With LAUNCH_WINE_TIMEOUT (seconds)
# the program is ended after that long and the status is 124; what it wrote is printed all the
# same, so that a hang shows where it stopped.
set -uo pipefail

: "${WINEPREFIX:?WINEPREFIX names the Wine prefix to run in}"
wine="${LAUNCH_WINE:-/usr/lib/wine/wine64}"

output="$(mktemp)"
trap 'rm -f "$output"' EXIT
limit=()
[ -n "${LAUNCH_WINE_TIMEOUT:-}" ] && limit=(timeout --kill-after=10 "$LAUNCH_WINE_TIMEOUT")
# Headless: no window can open (and none can wait for a user).
env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all "${limit[@]}" "$wine" "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
if [ "${#limit[@]}" -gt 0 ] && { [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; }; then
  echo "wine_run.sh: $1 did not end within ${LAUNCH_WINE_TIMEOUT} s and was ended" >&2
fi
exit "$status"
