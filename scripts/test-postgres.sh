#!/usr/bin/env bash
# start FOLDER PORT USER PASSWORD: a throwaway PostgreSQL cluster in FOLDER, listening on
# 127.0.0.1:PORT only, with USER/PASSWORD (password login) and a database named after the user.
# stop FOLDER: stops it. The server refuses to run as root, so it runs as "postgres".
set -euo pipefail
action="$1"; dir="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$action" in
  start)
    port="$3"; user="$4"; password="$5"
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      useradd --system --home-dir /var/lib/postgresql --shell /bin/bash postgres
    fi
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    # Locales whose money has a decimal comma and a grouping point (de_DE's money, everything
    # else C's), and no fraction digits (ja_JP's), for the tests that set them as a session's
    # lc_monetary: the server finds them in a folder of their own through LOCPATH (the system
    # compiles none but C.UTF-8). The money section is written out, not copied: localedef
    # crashes on a copy of ja_JP's.
    mkdir -p "$dir/locales"
    for money in de_DE ja_JP; do
      sed -n '/^LC_MONETARY/,/^END LC_MONETARY/p' "/usr/share/i18n/locales/$money" > "$dir/locales/monetary-$money"
      sed -e "/^LC_MONETARY/,/^END LC_MONETARY/{/^LC_MONETARY/r $dir/locales/monetary-$money" -e 'd}' \
        /usr/share/i18n/locales/C > "$dir/locales/money-$money"
      localedef -i "$dir/locales/money-$money" -f UTF-8 "$dir/locales/$money.UTF-8"
    done
    export LOCPATH="$dir/locales"
    as_pg "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
    cat >> "$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
    cat > "$dir/data/pg_hba.conf" <<HBA
local all postgres trust
host  all all 127.0.0.1/32 scram-sha-256
HBA
    as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    as_pg "$bin/psql" -h "$dir" -p "$port" -U postgres -v ON_ERROR_STOP=1 -q -d postgres \
      -c "CREATE ROLE $user LOGIN SUPERUSER PASSWORD '$password'" \
      -c "CREATE DATABASE $user OWNER $user" >/dev/null
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      as_pg "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    ;;
  *)
    echo "usage: $0 start DIR PORT USER PASSWORD | stop DIR" >&2; exit 2 ;;
esac
