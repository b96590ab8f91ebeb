#!/usr/bin/env bash
# Installs what is missing, builds Glossmere with its tests, runs the fuzzer
# for a minute and then every test; then the same tests built for Windows
# under Wine, and the Windows zip (tools/test-windows.sh).
#
# Qt for Windows is built the first time (about 35 minutes on two cores;
# later runs take it from /var/cache/glossmere). That build runs beside the
# Linux build and tests, which leave a core idle much of the time.
set -euo pipefail

# One function, read whole before it runs: bash reads a script as it goes.
main() {
    GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    source "$GLOSSMERE_ROOT/tools/deps.sh"

    glossmere_install_packages "${GLOSSMERE_BUILD_PACKAGES[@]}" "${GLOSSMERE_TEST_PACKAGES[@]}" \
        "${GLOSSMERE_QT_WINDOWS_PACKAGES[@]}" "${GLOSSMERE_WINE_TEST_PACKAGES[@]}"
    qt_log=$(mktemp "${TMPDIR:-/tmp}/glossmere-qt-windows-XXXXXX.log")
    "$GLOSSMERE_ROOT/tools/build-qt-windows.sh" >"$qt_log" 2>&1 &
    qt_build=$!

    glossmere_build "$GLOSSMERE_ROOT/build"
    # A bounded run of the reader's fuzzer (it skips when clang is missing);
    # then every test, the fuzz corpus replay among them, and the package test.
    "$GLOSSMERE_ROOT/tools/fuzz.sh" 60
    (cd "$GLOSSMERE_ROOT/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

    echo "Linux tests done at $SECONDS s; waiting for Qt for Windows ($qt_log)"
    if ! wait "$qt_build"; then
        cat "$qt_log" >&2
        exit 1
    fi
    cat "$qt_log"
    echo "Qt for Windows ready at $SECONDS s"
    "$GLOSSMERE_ROOT/tools/test-windows.sh" "$GLOSSMERE_ROOT/build-windows"
}

main "$@"
exit
