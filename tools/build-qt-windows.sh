#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's own source of the Qt that
# the Linux build uses, with Debian's mingw-w64 and that Linux Qt as host
# tools, and keeps it in a cache folder outside the clone. Later runs find
# the stamp and reuse it. Prints the Qt prefix as its last line.
#
# Usage: tools/build-qt-windows.sh
#   GLOSSMERE_CACHE   the cache folder (default /var/cache/glossmere)
#
# Only what Glossmere and its tests use is built: Core, Gui, Widgets and
# Test, the windows and offscreen platform plugins (the tests run headless
# under Wine with the latter; it needs FreeType), the windowsvista style.
# Direct2D stays on: without it Qt 6.4.2 fails to link, its DirectWrite font
# database is compiled only with that part. The +dfsg tarball has no wintab
# headers, hence no tablet events. On two free cores this takes about 35
# minutes; 50 on busy ones.
set -euo pipefail

# All of it in one function, read whole before it runs: bash reads a script
# as it goes, and this one runs for half an hour.
main() {
    GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    source "$GLOSSMERE_ROOT/tools/deps.sh"

    cache=${GLOSSMERE_CACHE:-/var/cache/glossmere}
    glossmere_install_packages "${GLOSSMERE_QT_WINDOWS_PACKAGES[@]}"

    # The source package of the Qt that is installed, so that its tools (moc,
    # rcc, uic) are the host tools of the same version.
    version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
    upstream=${version%%+*}
    upstream=${upstream%%-*}
    prefix=$cache/qt-$upstream-win64

    options=(-prefix "$prefix" -release -shared -xplatform win32-g++ -qt-host-path /usr
        -nomake examples -nomake tests
        -no-opengl -no-dbus -no-pkg-config -no-icu -no-zstd
        -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
        -no-feature-printsupport -no-feature-tabletevent -no-feature-vulkan
        -no-feature-gif -no-feature-ico -no-feature-jpeg
        -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion -qt-libmd4c)
    stamp_text=$(printf 'qt6-base %s\n%s\n' "$version" "${options[*]}")

    mkdir -p "$cache"
    exec 9>"$cache/.qt-windows.lock"
    flock 9

    if [ -f "$prefix/glossmere-stamp" ] && [ "$(cat "$prefix/glossmere-stamp")" = "$stamp_text" ] &&
        [ -f "$prefix/bin/Qt6Core.dll" ]; then
        echo "build-qt-windows: Qt $upstream for Windows is in $prefix" >&2
        echo "$prefix"
        exit 0
    fi

    # What a build that was stopped left behind (the lock is ours now).
    rm -rf "$cache"/qt-build-*
    work=$(mktemp -d "$cache/qt-build-XXXXXX")
    cleanup() { rm -rf "$work"; }
    trap cleanup EXIT
    started=$(date +%s)
    log=$work/build.log
    say() { echo "build-qt-windows: $* ($(( ($(date +%s) - started) / 60 )) min)" >&2; }
    fail() {
        echo "build-qt-windows: $1 failed; the end of its log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    }

    # apt-get source from a private list of Debian's source archive: the
    # system's own sources and lists stay as they are. apt checks the files
    # against the archive's signed Release file.
    say "fetching the source of qt6-base $version"
    mkdir -p "$work/apt/lists/partial" "$work/src"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        >"$work/apt/sources.sources"
    apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt"
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
    apt-get "${apt_private[@]}" update -qq >"$log" 2>&1 || fail "apt-get update"
    (cd "$work/src" && apt-get "${apt_private[@]}" source -qq "qt6-base=$version") >>"$log" 2>&1 ||
        fail "apt-get source"
    source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base*' | head -n 1)
    [ -n "$source_dir" ] || fail "unpacking the source"

    say "configuring"
    mkdir -p "$work/build"
    (cd "$work/build" && "$source_dir/configure" "${options[@]}" -- -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$GLOSSMERE_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >>"$log" 2>&1 || fail "configure"
    say "building (this is the long part)"
    cmake --build "$work/build" --parallel "$(nproc)" >>"$log" 2>&1 || fail "the build"
    rm -rf "$prefix"
    cmake --install "$work/build" >>"$log" 2>&1 || fail "the install"
    # The licence texts go with every copy of Qt handed on (the Windows zip).
    mkdir -p "$prefix/licenses"
    cp -r "$source_dir/LICENSES" "$source_dir/debian/copyright" "$prefix/licenses/"
    printf '%s\n' "$stamp_text" >"$prefix/glossmere-stamp"
    say "Qt $upstream for Windows is in $prefix"
    echo "$prefix"
}

main "$@"
exit
