#!/usr/bin/env bash
# The quick loop of a change: configures the development build (the preset
# "dev" of CMakePresets.json: Debug, warnings as errors, Qt's strict string
# casts in the program's code) in build/dev, builds it and runs its tests
# with ctest, headless. Arguments go to ctest:
#
#   tools/check.sh                     every test
#   tools/check.sh -R tst_mainform     the main window's tests alone
#
# What it does not do, which tools/test.sh (the README's test command, CI's)
# does: install packages (it expects what tools/start.sh and a first
# tools/test.sh installed; a test whose tool is missing skips and says so),
# run the fuzzer for a minute, build Qt for Windows, or build and run the
# tests for Windows under Wine and try the Windows zip. Nor is its build
# the one the README builds (RelWithDebInfo, in build/).
#
# CMAKE_BUILD_PARALLEL_LEVEL sets the jobs of the build and of ctest
# (default: the number of cores).
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$GLOSSMERE_ROOT"

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset dev >/dev/null
cmake --build --preset dev --parallel "$jobs"
ctest --preset dev --parallel "$jobs" "$@"
