#!/usr/bin/env bash
# Runs a test on a display of its own: a fresh Xvfb with the xcb platform, so that what must
# be seen (controls inside their windows, captions whole) is measured in the real fonts and
# not the offscreen platform's. The server picks a free display number itself (-displayfd),
# so tests running side by side never share or race for one.
set -euo pipefail
work=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 30 number <"$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
