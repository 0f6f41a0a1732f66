#!/usr/bin/env bash
# A private PostgreSQL server for one test run: in a temporary folder, listening only on a
# Unix socket there (no TCP port), with a role for the user running the tests.
#
#   scripts/pg-test-server.sh start   prints the variables the test fixture reads
#                                     (VARNOCK_TEST_PG_HOST, ...), one "export" a line
#   scripts/pg-test-server.sh start --tcp   the same server listening on 127.0.0.1 as well, on a
#                                     port of its own (VARNOCK_TEST_PG_PORT, also the socket's),
#                                     for the benchmarks over TCP (VARNOCK_TEST_PG_TCP_HOST)
#   scripts/pg-test-server.sh stop DIR    stops the server of that folder and removes it
#   scripts/pg-test-server.sh halt DIR    stops it at once, as a crash would, keeping its data
#   scripts/pg-test-server.sh resume DIR  starts a halted server again as it was started
#
# The server cannot run as root: as root it runs as the postgres user of Debian's package
# (or as nobody); otherwise as the user who starts it.
set -euo pipefail

bindir="$(pg_config --bindir)"
me="$(id -un)"

as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$server_user" -- "$@"
    else
        "$@"
    fi
}

server_user="$me"
if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then server_user=postgres; else server_user=nobody; fi
fi

# The folder a start made, named by the command's second value.
server_dir() {
    local dir="${1:?folder of the server}"
    case "$dir" in "${TMPDIR:-/tmp}"/varnock-pg.*) ;; *) echo "not a test server folder: $dir" >&2; exit 1 ;; esac
    echo "$dir"
}

case "${1:-}" in
start)
    tcp=""
    port=""
    [ "${2:-}" = "--tcp" ] && tcp=1
    listen="listen_addresses=''"
    port_option=""
    if [ -n "$tcp" ]; then
        port="$(shuf -i 40000-60000 -n 1)"
        listen="listen_addresses='127.0.0.1'"
        port_option="-p $port"
    fi
    dir="$(mktemp -d "${TMPDIR:-/tmp}/varnock-pg.XXXXXX")"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown "$server_user" "$dir"
    {
        as_server "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync
        # Two roles log in with a password (one with the program's default, one with another),
        # for the tests of a wrong one and of missing rights; one is never let in; the rest
        # trust the socket.
        printf 'local all varnock_barred reject\nlocal all varnock_secret,varnock_keyed scram-sha-256\nlocal all all trust\n' |
            as_server tee "$dir/data/pg_hba.conf"
        if [ -n "$tcp" ]; then
            printf 'host all all 127.0.0.1/32 trust\n' | as_server tee -a "$dir/data/pg_hba.conf"
        fi
        # Nothing here needs to survive a crash of the machine.
        as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-c $listen $port_option -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
            start
        psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$dir" ${port:+-p "$port"} -U postgres -d postgres)
        if [ "$me" != postgres ]; then
            "${psql[@]}" -c "CREATE ROLE \"$me\" LOGIN CREATEDB"
            # A test drops its databases WITH (FORCE): a program it ran as another role may
            # have closed its connection before the server has ended that session.
            "${psql[@]}" -c "GRANT pg_signal_backend TO \"$me\""
        fi
        "${psql[@]}" -c "CREATE ROLE varnock_secret LOGIN PASSWORD 'KRW'"
        "${psql[@]}" -c "CREATE ROLE varnock_keyed LOGIN PASSWORD 'Keyed 7'"
        "${psql[@]}" -c "CREATE ROLE varnock_barred LOGIN"
        "${psql[@]}" -c "CREATE DATABASE varnock_test OWNER \"$me\""
        psql -X -q -v ON_ERROR_STOP=1 -h "$dir" ${port:+-p "$port"} -U "$me" -d varnock_test -c "CREATE EXTENSION citext"
        "${psql[@]}" -d varnock_test -c "GRANT ALL ON SCHEMA public TO varnock_secret"
    } >"$dir/setup.log" 2>&1 || { cat "$dir/setup.log" >&2; "$0" stop "$dir"; exit 1; }
    echo "export VARNOCK_TEST_PG_DIR='$dir'"
    echo "export VARNOCK_TEST_PG_HOST='$dir'"
    echo "export VARNOCK_TEST_PG_DATABASE=varnock_test"
    echo "export VARNOCK_TEST_PG_USER='$me'"
    echo "export VARNOCK_TEST_PG_PASSWORD_USER=varnock_secret"
    echo "export VARNOCK_TEST_PG_KEYED_USER=varnock_keyed"
    echo "export VARNOCK_TEST_PG_BARRED_USER=varnock_barred"
    if [ -n "$tcp" ]; then
        echo "export VARNOCK_TEST_PG_PORT=$port"
        echo "export VARNOCK_TEST_PG_TCP_HOST=127.0.0.1"
    fi
    ;;
stop)
    dir="$(server_dir "${2:-}")"
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
halt)
    dir="$(server_dir "${2:-}")"
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
resume)
    dir="$(server_dir "${2:-}")"
    # restart takes the options of the last start from the data folder (postmaster.opts).
    as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 restart >/dev/null 2>&1 ||
        { tail -n 20 "$dir/server.log" >&2; exit 1; }
    ;;
*)
    echo "usage: $0 start [--tcp] | stop DIR | halt DIR | resume DIR" >&2
    exit 2
    ;;
esac
