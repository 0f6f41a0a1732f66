#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once on SQLite, then once
# more on a private PostgreSQL server started for the run (and removed after it, also when a
# test fails). Arguments go to ctest (for example -R orders).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
logs="$PWD/build/test-logs"

# Runs the suite on one engine; prints how many test functions ran, from each test
# program's closing line.
run_suite() {
    local engine="$1"
    shift
    rm -rf "$logs"
    mkdir -p "$logs"
    local status=0
    VARNOCK_TEST_ENGINE="$engine" VARNOCK_TEST_LOG_DIR="$logs" \
        ctest --test-dir build --output-on-failure -j "$jobs" "$@" || status=$?
    cat "$logs"/*.txt 2>/dev/null | awk -v engine="$engine" '
        /^Totals: / { p += $2; f += $4; s += $6 }
        END { printf "%s: %d passed, %d failed, %d skipped\n", engine, p, f, s }' >>"$summary"
    return $status
}

summary="$(mktemp)"
server_dir=""
cleanup() {
    [ -n "$server_dir" ] && scripts/pg-test-server.sh stop "$server_dir"
    rm -f "$summary"
}
trap cleanup EXIT

status=0
run_suite sqlite "$@" || status=1

eval "$(scripts/pg-test-server.sh start)"
server_dir="$VARNOCK_TEST_PG_DIR"
run_suite postgresql "$@" || status=1

echo
echo "Test functions run on each engine:"
cat "$summary"
exit $status
