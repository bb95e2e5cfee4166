#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against throwaway databases: a
# PostgreSQL server on 127.0.0.1 and SQLite files, reached through ODBC data sources of a
# private ODBC configuration. Everything lives in one temporary folder, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${QUILLET_BUILD_DIR:-$root/build}"

work="$(mktemp -d /tmp/quillet-tests-XXXXXX)"
chmod 755 "$work"
pg_started=""
cleanup() {
  if [ -n "$pg_started" ]; then
    bash "$root/scripts/test-postgres.sh" stop "$work/pg" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/config" "$work/data" "$work/tmp" "$work/odbc"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen
export ODBCSYSINI="$work/odbc" ODBCINI="$work/home/.odbc.ini"
: > "$ODBCINI"
export QUILLET_TEST_REQUIRE_DB=1

# The drivers the Debian packages registered, seen through the private configuration.
cp /etc/odbcinst.ini "$ODBCSYSINI/odbcinst.ini"

pg_port=$(( 20000 + RANDOM % 20000 ))
pg_password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
bash "$root/scripts/test-postgres.sh" start "$work/pg" "$pg_port" quillet "$pg_password"
pg_started=1

sqlite_file="$work/odbc/test.sqlite"
# System data sources; the user file starts empty.
cat > "$ODBCSYSINI/odbc.ini" <<INI
[QuilletTestPG]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$pg_port
Database=quillet
UseDeclareFetch=1
Fetch=1000

# psqlODBC's defaults: whole results read at once, no cursor of the driver's own.
[QuilletTestPGPlain]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$pg_port
Database=quillet

[QuilletTestSQLite]
Driver=SQLite3
Database=$sqlite_file
StepAPI=1
INI

export QUILLET_TEST_PG_DSN=QuilletTestPG QUILLET_TEST_PG_USER=quillet
export QUILLET_TEST_PG_PASSWORD="$pg_password"
export QUILLET_TEST_PG_ODBC="DSN=QuilletTestPG;UID=quillet;PWD=$pg_password"
export QUILLET_TEST_PG_PLAIN_ODBC="DSN=QuilletTestPGPlain;UID=quillet;PWD=$pg_password"
export QUILLET_TEST_SQLITE_DSN=QuilletTestSQLite

cd "$build"
# QUILLET_TESTS_WITHOUT_LEAK_CHECK (a ctest pattern, set by scripts/test-sanitizers.sh) names the
# tests whose processes run with AddressSanitizer's leak check off, in a second ctest run.
no_leak_check="${QUILLET_TESTS_WITHOUT_LEAK_CHECK:-}"
if [ -z "$no_leak_check" ]; then
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
  exit 0
fi
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -E "$no_leak_check" "$@" || status=$?
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R "$no_leak_check" "$@" || status=$?
exit "$status"
