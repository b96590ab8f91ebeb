#!/usr/bin/env bash
# Builds Glossmere and fxt for 64-bit Windows (Release, stripped) and packs
# the portable zip: the two programs, the Qt DLLs and plugins they load,
# the C++ runtime of mingw-w64, the licence texts and a short README.
# Prints the zip's path as its last line.
#
# Usage: tools/package-windows.sh [BUILD_DIR]    (default build-windows-release)
# A BUILD_DIR that is configured already is used as it is (tools/test-windows.sh
# packs the programs it has tested).
#
# Qt is linked as DLLs, which a user may replace by their own build of the
# same Qt: that is what the LGPL asks of a program that uses it, and the
# zip says where Qt's source comes from. The C++ runtime is one set of
# DLLs beside them for the same reason: Qt's DLLs are built against it, and
# a program with its own static copy would have two runtimes in one
# process, each with its own heap and exception types.
set -euo pipefail

# One function, read whole before it runs: bash reads a script as it goes.
main() {
    GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    source "$GLOSSMERE_ROOT/tools/deps.sh"
    glossmere_install_packages "${GLOSSMERE_QT_WINDOWS_PACKAGES[@]}" zip libfccp-dev

    build=${1:-$GLOSSMERE_ROOT/build-windows-release}
    qt=$("$GLOSSMERE_ROOT/tools/build-qt-windows.sh" | tail -n 1)
    triple=x86_64-w64-mingw32

    if [ ! -f "$build/CMakeCache.txt" ]; then
        glossmere_configure_windows "$qt" "$build" -DGLOSSMERE_BUILD_TESTS=OFF
    fi
    cmake --build "$build" --parallel "$(nproc)" --target glossmere fxt >&2

    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    name=glossmere-$version-windows-x64
    stage=$build/$name
    rm -rf "$stage" "$build/$name.zip"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"

    cp "$build/src/app/glossmere.exe" "$build/src/cli/fxt.exe" "$stage/"
    cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$stage/"
    cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
    runtime=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
    cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" "/usr/$triple/lib/libwinpthread-1.dll" \
        "$stage/"
    find "$stage" -name '*.exe' -o -name '*.dll' | while read -r binary; do
        "$triple-strip" --strip-unneeded "$binary"
    done

    # Every DLL the programs and plugins import is in the zip or is the
    # system's own.
    system_dll='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|imm32|winmm|ws2_32|'
    system_dll+='version|netapi32|userenv|uxtheme|dwmapi|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|shlwapi|'
    system_dll+='uuid|setupapi|wtsapi32|authz|mpr|msvcrt|api-ms-win-.*|shcore|comctl32|winspool\.drv|'
    system_dll+='rpcrt4|crypt32|bcrypt|secur32|ntdll)\.dll$'
    missing=0
    while read -r binary; do
        while read -r dll; do
            lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
            [[ $lower =~ $system_dll ]] && continue
            [ -f "$stage/$dll" ] && continue
            echo "package-windows: $(basename "$binary") needs $dll, which is not in the zip" >&2
            missing=1
        done < <("$triple-objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    done < <(find "$stage" -name '*.exe' -o -name '*.dll')
    [ $missing -eq 0 ] || exit 1

    cp "$GLOSSMERE_ROOT/resources/windows/LICENSE.txt" "$stage/LICENSE.txt"
    cp -r "$qt/licenses" "$stage/licenses/Qt"
    mkdir -p "$stage/licenses/mingw-w64"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/mingw-w64/gcc-runtime-copyright.txt"
    cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64/winpthreads-copyright.txt"
    qt_source=$(head -n 1 "$qt/glossmere-stamp")
    qt_configure=$(sed -n 2p "$qt/glossmere-stamp")
    sed -e "s|@VERSION@|$version|g" -e "s|@QT_SOURCE@|$qt_source|g" -e "s|@QT_CONFIGURE@|$qt_configure|g" \
        "$GLOSSMERE_ROOT/resources/windows/README.txt.in" >"$stage/README.txt"
    # Text files with Windows line breaks, for Notepad.
    find "$stage" -name '*.txt' -exec sed -i 's/\r\?$/\r/' {} +
    find "$stage/licenses" -type f ! -name '*.txt' -exec sh -c 'sed -i "s/\r\?$/\r/" "$1" && mv "$1" "$1.txt"' _ {} \;

    (cd "$build" && zip -q -r -X "$name.zip" "$name")
    echo "$build/$name.zip"
}

main "$@"
exit
