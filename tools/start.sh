#!/usr/bin/env bash
# Installs what is missing, builds Glossmere and starts it; arguments go to
# the program (e.g. a file to open).
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$GLOSSMERE_ROOT/tools/deps.sh"

glossmere_install_packages "${GLOSSMERE_BUILD_PACKAGES[@]}"
glossmere_build "$GLOSSMERE_ROOT/build" -DGLOSSMERE_BUILD_BENCH=OFF
exec "$GLOSSMERE_ROOT/build/src/app/glossmere" "$@"
