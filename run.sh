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
if [ ! -f build/config.txt ]; then
    printf 'Varnock\nDesktop\nData Source=varnock.db\n' > build/config.txt
    args=(--create-database "$@")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under Xvfb."
    exec xvfb-run -a build/varnock "${args[@]}"
fi
exec build/varnock "${args[@]}"
