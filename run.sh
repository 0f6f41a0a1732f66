#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varnock on an embedded SQLite database.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# The program alone: the tests and benchmarks are built by ./test.sh.
scripts/build.sh varnock
# config.txt lies beside the program; its third value is the database. The run that writes
# it also creates the database; later runs refuse a missing one.
args=("$@")
first=0
if [ ! -f build/config.txt ]; then
    printf 'Varnock\nDesktop\nData Source=varnock.db\n' > build/config.txt
    args=(--create-database "$@")
    first=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # Nobody would see a window asking something: the set-up (the database, the first
    # administrator) is done here, and the windows then run on a virtual display.
    echo "No display found: Varnock's set-up runs here, in the terminal."
    build/varnock "${args[@]}" || exit
    # Without a terminal nobody was asked for the first administrator: the windows would ask.
    if [ "$first" = 1 ] && ! build/varnock </dev/null >/dev/null 2>&1; then
        echo "Add the first administrator as said above, then start ./run.sh again."
        exit 1
    fi
    rest=()
    for a in "${args[@]}"; do
        [ "$a" = --create-database ] || rest+=("$a")
    done
    exec xvfb-run -a sh -c 'echo "Varnock now runs on the virtual display $DISPLAY (Xvfb), which no screen shows, as process $$. Stop it with Ctrl+C here, or with: kill $$"; exec build/varnock "$@"' varnock ${rest[@]+"${rest[@]}"}
fi
exec build/varnock "${args[@]}"
