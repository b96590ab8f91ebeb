#!/usr/bin/env bash
# Cross-compiles the Windows backend of the file-type registration and the
# command-line rule with their test, for 64 and 32 bits (mingw-w64), and
# runs the 64-bit test under Wine in a throwaway prefix. Then reads the four
# values back from the prefix's registry files, apart from the Win32 API.
#
# Usage: tools/test-windows.sh [BUILD_DIR]      (default build-windows)
# Exits 77 (ctest's skip) when mingw-w64 or Wine is missing: tools/test.sh
# installs them (g++-mingw-w64-x86-64, g++-mingw-w64-i686, wine64).
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$GLOSSMERE_ROOT/build-windows}
skip=77

skip() {
    echo "test-windows: $*; skipping (tools/test.sh installs it)."
    exit $skip
}

# Wine's 64-bit loader is not on PATH in Debian's wine64.
find_wine() {
    command -v wine64 2>/dev/null && return
    local loader
    loader=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n 1 || true)
    [ -n "$loader" ] && [ -x "$loader" ] && echo "$loader"
}

for arch in x86_64 i686; do
    command -v "$arch-w64-mingw32-g++" >/dev/null || skip "$arch-w64-mingw32-g++ is not installed"
done
wine=$(find_wine) || skip "Wine (wine64) is not installed"
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

mkdir -p "$out"
sources=("$GLOSSMERE_ROOT/src/registration/windowsregistration.cpp"
         "$GLOSSMERE_ROOT/src/registration/commandline.cpp"
         "$GLOSSMERE_ROOT/tests/registration/windows/tst_windowsregistration.cpp")
for arch in x86_64 i686; do
    echo "test-windows: building the $arch test"
    "$arch-w64-mingw32-g++" -std=c++20 -Wall -Wextra -Werror -O1 -static \
        -I"$GLOSSMERE_ROOT/src/registration" -I"$GLOSSMERE_ROOT/tests/registration" \
        "${sources[@]}" -lshell32 -o "$out/tst_windowsregistration-$arch.exe"
done

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/glossmere-wine-XXXXXX")
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY= WAYLAND_DISPLAY=
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

moved='C:\Glossmere Moved 1.0\glossmere test.exe'
echo "test-windows: running the x86_64 test under $wine (prefix $WINEPREFIX)"
status=0
GLOSSMERE_TEST_MOVED_PROGRAM=$moved "$wine" "$out/tst_windowsregistration-x86_64.exe" \
    </dev/null 2>"$out/wine.log" || status=$?
if [ $status -ne 0 ]; then
    echo "test-windows: the test failed (exit status $status); Wine said:"
    sed 's/^/    /' "$out/wine.log" | tail -n 20
    exit 1
fi

# The registry as Wine keeps it on disk, once the server has written it out:
# the user's classes are Software\Classes of user.reg, with backslashes and
# quotes escaped.
"$wineserver" -w
escape() { sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' <<<"$1"; }
value_of() {
    SECTION="[Software\\\\Classes\\\\$(escape "$1")]" awk '
        BEGIN { section = ENVIRON["SECTION"] }
        index($0, section) == 1 && substr($0, length(section) + 1, 1) == " " { inside = 1; next }
        inside && /^\[/ { exit }
        inside && index($0, "@=") == 1 { print substr($0, 3); exit }
    ' "$WINEPREFIX/user.reg"
}
failed=0
expect() {
    local actual
    actual=$(value_of "$1")
    if [ "$actual" != "\"$(escape "$2")\"" ]; then
        echo "test-windows: HKCU\\Software\\Classes\\$1 in user.reg is ${actual:-missing}, expected \"$(escape "$2")\""
        failed=1
    fi
}
expect '.fxt' 'Fake GXT File'
expect 'Fake GXT File' 'Glossmere'
expect 'Fake GXT File\DefaultIcon' "$moved,1"
expect 'Fake GXT File\Shell\Open\Command' "\"$moved\" \"%1\""
[ $failed -eq 0 ] || exit 1
echo "test-windows: the four values are in Wine's registry as written"
