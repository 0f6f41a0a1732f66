#!/bin/sh
# Runs one test program. With VARNOCK_TEST_LOG_DIR set (./test.sh sets it) its output is also
# kept there, so the closing lines can be added up: how many test functions ran.
if [ -n "${VARNOCK_TEST_LOG_DIR:-}" ]; then
    exec "$@" -o "$VARNOCK_TEST_LOG_DIR/$(basename "$1").txt,txt" -o -,txt
fi
exec "$@"
