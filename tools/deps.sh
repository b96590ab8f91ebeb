#!/usr/bin/env bash
# Installs the Debian packages Glossmere needs to build and test, when they
# are missing. Sourced by start.sh and test.sh.
set -euo pipefail

glossmere_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
            return 1
        }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the editor takes; libfccp-dev is the CSV parser of fxt;
# qt6-base-private-dev the switch a test turns accessibility on with.
GLOSSMERE_BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-base-private-dev libgl-dev libfccp-dev)
# What the tests take besides: chattr for the file-fault tests, clang with
# its libFuzzer runtime for the fuzz run; the desktop's MIME and desktop-entry
# tools and GIO for the registration tests; dpkg-shlibdeps and file for
# the package test; clang-format 14 for the check of the C++ files' layout
# (tools/format.sh).
GLOSSMERE_TEST_PACKAGES=(e2fsprogs clang libclang-rt-14-dev
    shared-mime-info desktop-file-utils xdg-utils libglib2.0-bin
    dpkg-dev file clang-format-14)

# Configures the build in $1 (RelWithDebInfo); further arguments go to CMake.
glossmere_configure() {
    local build_dir=$1
    shift
    cmake -S "$GLOSSMERE_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Configures the build in $1 as glossmere_configure does and builds all of it.
glossmere_build() {
    glossmere_configure "$@"
    cmake --build "$1" -j"$(nproc)"
}

# What building Qt for Windows takes (tools/build-qt-windows.sh): the posix
# mingw-w64 compilers, the host Qt's tools, Ninja, and dpkg-dev and perl for
# unpacking and preparing Debian's source package.
GLOSSMERE_QT_WINDOWS_PACKAGES=(cmake ninja-build perl dpkg-dev xz-utils
    g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools)

# What running the Windows build takes besides (tools/test-windows.sh):
# Wine with the fonts Windows programs expect (Tahoma), an X server with a
# window manager and the tools that press keys and take screenshots there,
# and zip for the portable zip.
GLOSSMERE_WINE_TEST_PACKAGES=(wine64 fonts-wine xvfb openbox xdotool x11-utils imagemagick zip unzip
    libfccp-dev locales)

# Wine takes the system's locale, and with it the ANSI code page, from the
# Unix locale, which must exist for that: the Western one of the tests and
# the Cyrillic one of the code-page test.
glossmere_make_wine_locales() {
    local locale
    for locale in en_US ru_RU; do
        locale -a 2>/dev/null | grep -qix "$locale.utf8" && continue
        localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    done
}

# Wine's 64-bit loader, which Debian's wine64 does not put on PATH.
glossmere_find_wine() {
    command -v wine64 2>/dev/null && return
    local loader
    loader=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n 1 || true)
    [ -n "$loader" ] && [ -x "$loader" ] && echo "$loader"
}

# A Unix path as Wine's programs name it, on the drive Z: that Wine maps
# to the root.
glossmere_wine_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Configures a Windows build of Glossmere in $2 with the Qt for Windows in
# $1; further arguments go to CMake.
glossmere_configure_windows() {
    local qt=$1 build=$2
    shift 2
    mkdir -p "$build"
    "$qt/bin/qt-cmake" -S "$GLOSSMERE_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$GLOSSMERE_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DGLOSSMERE_FCCP_INCLUDE_DIR=/usr/include/libfccp -DGLOSSMERE_BUILD_BENCH=OFF \
        "$@" >"$build/configure.log" 2>&1 || {
        tail -n 30 "$build/configure.log" >&2
        return 1
    }
}

# Wine's server beside the loader $1.
glossmere_find_wineserver() {
    local server
    server=$(dirname "$1")/wineserver
    [ -x "$server" ] || server=$(command -v wineserver)
    echo "$server"
}

# Makes a throwaway 64-bit Wine prefix at $3 with the loader $1 and server
# $2 and exports it. Wine's own Mono and Gecko are not wanted (they would be
# offered for download), nor its debugging output.
glossmere_make_wine_prefix() {
    export WINEPREFIX=$3 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    "$1" wineboot -i >/dev/null 2>&1 || true
    "$2" -w
}
