#!/usr/bin/env bash
# The installation and the Debian package of a built tree: `cmake --install`
# puts the program and its desktop integration in the standard places, the
# installed files alone make .fxt files open with Glossmere, and `cpack -G
# DEB` builds a package with them and with the right dependencies.
#
# Usage: tst_packaging.sh BUILD_DIR
# Exits 77 (ctest's skip) when a packaging or desktop tool is missing.
set -euo pipefail
build=$1
skip() {
    echo "tst_packaging: $* is not installed; skipping (tools/test.sh installs it)."
    exit 77
}
for tool in cpack dpkg-deb dpkg-shlibdeps gio update-mime-database update-desktop-database \
    desktop-file-validate; do
    command -v "$tool" >/dev/null || skip "$tool"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/glossmere-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

installed_files=(
    usr/bin/glossmere
    usr/share/applications/glossmere.desktop
    usr/share/mime/packages/glossmere-fxt.xml
    usr/share/icons/hicolor/scalable/apps/glossmere.svg
    usr/share/icons/hicolor/scalable/mimetypes/application-x-fxt.svg
)
for size in 16 32 48 64 128 256; do
    installed_files+=(usr/share/icons/hicolor/${size}x$size/apps/glossmere.png
                      usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-fxt.png)
done

# ---- cmake --install ------------------------------------------------------
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log"
for file in "${installed_files[@]}"; do
    [ -f "$work/root/$file" ] || fail "cmake --install did not install /$file"
done
[ -x "$work/root/usr/bin/glossmere" ] || fail "/usr/bin/glossmere is not executable"
validation=$(desktop-file-validate "$work/root/usr/share/applications/glossmere.desktop" 2>&1) ||
    fail "the installed desktop entry is not valid: $validation"
for size in 16 32 48 64 128 256; do
    png=$work/root/usr/share/icons/hicolor/${size}x$size/apps/glossmere.png
    [ -f "$png" ] || continue
    dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$dimensions" = "${size}x$size" ] || fail "$png is $dimensions, not ${size}x$size"
done

# ---- the installed files alone register the type -------------------------
# As the system's packages do through their triggers; no per-user files.
# The entry starts "glossmere" from PATH.
share=$work/root/usr/share
export XDG_DATA_HOME=$work/empty-home XDG_CONFIG_HOME=$work/empty-config XDG_DATA_DIRS=$share
export XDG_CONFIG_DIRS=$work/empty-config-dirs GIO_USE_VFS=local PATH=$work/root/usr/bin:$PATH
unset XDG_CURRENT_DESKTOP
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
printf 'MSN1_A Get in the car!\r\n' >"$work/my mod.fxt"
type=$(gio info -a standard::content-type "$work/my mod.fxt" | sed -n 's/.*standard::content-type: //p')
[ "$type" = application/x-fxt ] || fail "gio says a .fxt file is '$type' with the installed files"
default=$(gio mime application/x-fxt | sed -n 1p)
[[ $default == *glossmere.desktop* ]] || fail "gio's default for application/x-fxt: $default"

# ---- cpack -G DEB ---------------------------------------------------------
if ! cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB failed"
    exit 1
fi
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = glossmere ] || fail "the package is not named glossmere"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "the package's architecture is $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
    shared-mime-info desktop-file-utils; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in "${installed_files[@]}"; do
    grep -qx "\./$file" <<<"$contents" || fail "the package does not hold /$file"
done
if grep -E '^\./usr/(lib|include)/|tst_|\.a$' <<<"$contents"; then
    fail "the package holds build or test files"
fi

echo "tst_packaging: $(basename "$deb"), depends on: $depends"
[ $failures -eq 0 ] && echo "tst_packaging: all checks passed" && exit 0
echo "tst_packaging: $failures checks failed"
exit 1
