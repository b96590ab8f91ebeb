#!/usr/bin/env bash
# Installs what is missing, builds Glossmere and starts it; arguments go to
# the program (e.g. a file to open). Only the program and what it links are
# built, not the tests, fxt or the benchmarks: tools/test.sh builds those in
# the same folder.
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$GLOSSMERE_ROOT/tools/deps.sh"

glossmere_install_packages "${GLOSSMERE_BUILD_PACKAGES[@]}"
glossmere_configure "$GLOSSMERE_ROOT/build" -DGLOSSMERE_BUILD_BENCH=OFF
cmake --build "$GLOSSMERE_ROOT/build" --target glossmere -j"$(nproc)"
exec "$GLOSSMERE_ROOT/build/src/app/glossmere" "$@"
