#!/usr/bin/env bash
# Installs what is missing, builds Glossmere with its tests, runs the fuzzer
# for a minute and then every test.
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$GLOSSMERE_ROOT/tools/deps.sh"

glossmere_install_packages "${GLOSSMERE_BUILD_PACKAGES[@]}" "${GLOSSMERE_TEST_PACKAGES[@]}"
glossmere_build "$GLOSSMERE_ROOT/build"

# A bounded run of the reader's fuzzer (it skips when clang is missing);
# then every test, the fuzz corpus replay among them, the Windows
# registration test under Wine (tools/test-windows.sh) and the package test.
"$GLOSSMERE_ROOT/tools/fuzz.sh" 60
cd "$GLOSSMERE_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
