#!/usr/bin/env bash
# Builds the libFuzzer target of the FXT reader with clang (ASan, UBSan) in
# build-fuzz and runs it for a bounded time on a copy of the corpus, so that
# the inputs it finds do not land in the repo.
#
# Usage: tools/fuzz.sh [SECONDS]      (default 60)
# Exits non-zero when the fuzzer finds a crash; the crashing input is printed
# in hex and kept in build-fuzz/findings/. Skips (exit 0) without clang++.
set -euo pipefail
GLOSSMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS]   (a whole number of seconds, default 60)" >&2
    exit 2
fi

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed; skipping the fuzz run."
    exit 0
fi

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }' \
    >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
    >"$probe_dir/probe.log" 2>&1; then
    echo "fuzz: clang++ cannot link libFuzzer (install libclang-rt-dev); skipping the fuzz run."
    sed 's/^/    /' "$probe_dir/probe.log" | head -5
    exit 0
fi

fuzz_dir=$GLOSSMERE_ROOT/tests/document/fuzz
build_dir=$GLOSSMERE_ROOT/build-fuzz
cmake -S "$GLOSSMERE_ROOT" -B "$build_dir" -DGLOSSMERE_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build_dir" --target fuzz_fxtreader -j"$(nproc)"
fuzzer=$build_dir/tests/document/fuzz/fuzz_fxtreader

work=$(mktemp -d)
trap 'rm -rf "$probe_dir" "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
cp "$fuzz_dir"/corpus/* "$work/corpus/"

echo "fuzz: running fuzz_fxtreader for ${seconds} s"
status=0
(cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=20 -max_len=4096 \
    -dict="$fuzz_dir/fxt.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    corpus) >"$work/fuzz.log" 2>&1 || status=$?
tail -n 12 "$work/fuzz.log"

shopt -s nullglob
findings=("$work"/artifacts/*)
if [ "$status" -eq 0 ] && [ ${#findings[@]} -eq 0 ]; then
    echo "fuzz: no failure in ${seconds} s ($(find "$work/corpus" -type f | wc -l) inputs in the corpus copy)"
    exit 0
fi

echo "fuzz: the fuzzer failed (exit status $status); its log:"
grep -v -E '^#[0-9]+' "$work/fuzz.log" | head -n 80
mkdir -p "$build_dir/findings"
for finding in "${findings[@]}"; do
    cp "$finding" "$build_dir/findings/"
    echo "fuzz: input $(basename "$finding") ($(stat -c %s "$finding") bytes), kept in" \
        "build-fuzz/findings/:"
    od -A x -t x1z -v "$finding"
done
exit 1
