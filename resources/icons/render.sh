#!/bin/sh
# Re-render every PNG in this folder from its SVG source.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
    exit 1
}

# 16 x 16 toolbar and menu glyphs
for svg in glyph[0-9]*.svg; do
    rsvg-convert --width 16 --height 16 --format png --output "${svg%.svg}.png" "$svg"
done

# 48 x 48 icons, plus the sizes used for desktop integration.
# NAME.svg is the master; where a hand-fitted NAME-SIZE.svg exists (drawn
# pixel by pixel for a small size), that one is used for NAME-SIZE.png.
for name in app-icon document-icon; do
    rsvg-convert --width 48 --height 48 --format png --output "$name.png" "$name.svg"
    for size in 16 32 64 128 256; do
        src="$name.svg"
        [ -f "$name-$size.svg" ] && src="$name-$size.svg"
        rsvg-convert --width "$size" --height "$size" --format png \
            --output "$name-$size.png" "$src"
    done
done

echo "render.sh: PNGs written in $(pwd)"

# The Windows program file's icons (index 0 program, 1 document), when
# ImageMagick is there.
if command -v convert >/dev/null 2>&1; then
    for icon in app-icon document-icon; do
        convert "$icon-16.png" "$icon-32.png" "$icon.png" "$icon-64.png" \
            "$icon-256.png" "../windows/$icon.ico"
    done
fi
