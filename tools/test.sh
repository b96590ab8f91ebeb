#!/usr/bin/env bash
# Installs what is missing, builds Glossmere with its tests and runs every
# test; then, when clang is installed, a short bounded run of the fuzzer.
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$GLOSSMERE_ROOT/tools/deps.sh"

glossmere_install_packages "${GLOSSMERE_BUILD_PACKAGES[@]}" "${GLOSSMERE_TEST_PACKAGES[@]}"
glossmere_build "$GLOSSMERE_ROOT/build"
(cd "$GLOSSMERE_ROOT/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

if [ -x "$GLOSSMERE_ROOT/tools/fuzz.sh" ]; then
    "$GLOSSMERE_ROOT/tools/fuzz.sh" 60
fi
