#!/usr/bin/env bash
# Installs every Debian package Quillet needs to build, run and test; does nothing when they are
# all there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql
  sqlite3 libsqlite3-dev
  libonig5 libonig-dev
  libjpeg62-turbo-dev
  libxlsxwriter-dev
  fonts-ipaexfont-gothic fonts-ipafont-gothic qt6-translations-l10n
  # the desktop's caches of the project-file association
  shared-mime-info desktop-file-utils
  # tests, benchmarks and screenshots
  postgresql locales googletest libgtest-dev libbenchmark-dev
  xvfb xauth imagemagick python3-openpyxl hyperfine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
