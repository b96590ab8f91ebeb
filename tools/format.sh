#!/usr/bin/env bash
# Formats the C++ files (.cpp, .h) by the repository's own .clang-format,
# with clang-format 14, the version whose output that file was written for
# (another version lays out some lines otherwise).
#
# Usage: tools/format.sh [--check] [FILE...]
#   without --check  rewrites the files that are not formatted
#   --check          changes nothing; lists the files that are not formatted
#                    and exits 1 when there is one
# Without FILE, every C++ file of the tree: the ones git tracks and the new
# ones it does not ignore (outside a git checkout, every one below src/,
# tests/ and bench/). Exits 2 on a wrong argument, 3 when clang-format 14
# is missing.
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

check=false
if [ "${1:-}" = --check ]; then
    check=true
    shift
fi
case "${1:-}" in
-*)
    echo "usage: $0 [--check] [FILE...]" >&2
    exit 2
    ;;
esac

clang_format=
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 &&
        "$candidate" --version | grep -q 'clang-format version 14\.'; then
        clang_format=$candidate
        break
    fi
done
if [ -z "$clang_format" ]; then
    echo "format: clang-format 14 is not installed (Debian: apt-get install clang-format-14)" >&2
    exit 3
fi

cd "$GLOSSMERE_ROOT"
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
            while read -r file; do [ -f "$file" ] && echo "$file"; done)
    else
        mapfile -t files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    fi
fi

style=--style=file:$GLOSSMERE_ROOT/.clang-format
unformatted=()
for file in "${files[@]}"; do
    "$clang_format" "$style" "$file" | cmp -s - "$file" || unformatted+=("$file")
done

if $check; then
    if [ ${#unformatted[@]} -gt 0 ]; then
        echo "format: ${#unformatted[@]} of ${#files[@]} C++ files are not formatted by .clang-format" \
            "(bash tools/format.sh formats them):" >&2
        printf '    %s\n' "${unformatted[@]}" >&2
        exit 1
    fi
    echo "format: all ${#files[@]} C++ files are formatted by .clang-format"
    exit 0
fi

for file in "${unformatted[@]}"; do
    "$clang_format" "$style" -i "$file"
    echo "format: formatted $file"
done
echo "format: ${#unformatted[@]} of ${#files[@]} C++ files formatted anew"
