#!/usr/bin/env bash
# Builds Glossmere with all its tests for 64-bit Windows, against Qt for
# Windows (built once into a cache by tools/build-qt-windows.sh), and runs
# them with ctest under Wine, in a throwaway prefix; then packs the zip and
# tries the program from it as a user would (tools/test-windows-zip.sh).
#
# Usage: tools/test-windows.sh [BUILD_DIR]      (default build-windows)
set -euo pipefail

# One function, read whole before it runs: bash reads a script as it goes.
main() {
    GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    source "$GLOSSMERE_ROOT/tools/deps.sh"
    glossmere_install_packages "${GLOSSMERE_QT_WINDOWS_PACKAGES[@]}" "${GLOSSMERE_WINE_TEST_PACKAGES[@]}"
    glossmere_make_wine_locales

    out=${1:-$GLOSSMERE_ROOT/build-windows}
    qt=$("$GLOSSMERE_ROOT/tools/build-qt-windows.sh" | tail -n 1)
    wine=$(glossmere_find_wine) || {
        echo "test-windows: Wine's wine64 loader is not installed" >&2
        exit 1
    }
    wineserver=$(glossmere_find_wineserver "$wine")

    started=$SECONDS
    echo "test-windows: building for Windows in $out"
    # Release, as the zip has it: the tests run the programs that are packed.
    glossmere_configure_windows "$qt" "$out" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine"
    cmake --build "$out" --parallel "$(nproc)"
    echo "test-windows: built in $((SECONDS - started)) s"

    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/glossmere-wine-XXXXXX")
    cleanup() {
        "$wineserver" -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    }
    trap cleanup EXIT
    runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    WINEPATH="$(glossmere_wine_path "$qt/bin");$(glossmere_wine_path "$runtime")"
    WINEPATH+=";$(glossmere_wine_path /usr/x86_64-w64-mingw32/lib)"
    # No display: the tests use Qt's offscreen platform. A Western system
    # unless a test says otherwise (Wine takes the ANSI code page from the
    # locale).
    export WINEPATH DISPLAY= WAYLAND_DISPLAY= LC_ALL=en_US.UTF-8
    # Qt's offscreen platform on Windows takes its fonts from a folder:
    # Wine's, which has Tahoma and MS Sans Serif as Windows does.
    export WINEQT_QPA_FONTDIR
    WINEQT_QPA_FONTDIR=$(glossmere_wine_path /usr/share/wine/fonts)
    echo "test-windows: preparing the Wine prefix $WINEPREFIX"
    glossmere_make_wine_prefix "$wine" "$wineserver" "$WINEPREFIX"

    echo "test-windows: running the tests under $wine"
    (cd "$out" && ctest --output-on-failure -j"$(nproc)")
    echo "test-windows: tests done at $((SECONDS - started)) s"

    echo "test-windows: the portable zip"
    zip=$("$GLOSSMERE_ROOT/tools/package-windows.sh" "$out" | tail -n 1)
    bash "$GLOSSMERE_ROOT/tools/test-windows-zip.sh" "$zip"
    echo "test-windows: done in $((SECONDS - started)) s"
}

main "$@"
exit
