#!/usr/bin/env bash
# One run at the largest sizes the program holds (110,000 events, 1000
# trees of 89 node records, the ntuple file of ~265 MB included) with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the file read back
# by the sanitized ntpdump.
#
#   fuzz/full_size_sanitized.sh [BUILD_DIR [WORK_DIR]]
#
# Defaults: build-sanitize-full, BUILD_DIR/full-size; BUILD_TYPE (default
# RelWithDebInfo) may be Debug, as in make test-sanitize. The work folder
# needs ~400 MB. Exit status 0 when the run is clean.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-sanitize-full}")
work=$(realpath -m "${2:-$build/full-size}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBDTEVAL_SANITIZE=ON \
  -DBDTEVAL_TESTS=OFF -DBDTEVAL_BENCH=OFF >/dev/null
cmake --build "$build" -j 2 --target bdteval bdtgen ntpdump

rm -rf "$work" && mkdir -p "$work"
"$build/tools/gen/bdtgen" --seed 1 --trees 1000 --nodes 89 --signal 55000 --background 55000 "$work"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
status=0
(cd "$work" && "$build/driver/bdteval" >bdteval.out 2>bdteval.err) || status=$?
run_time=$(( $(date +%s) - start ))
echo "bdteval: status $status after ${run_time}s; $(wc -l <"$work/bdteval.out") report lines;" \
     "trelvander.ntp $(stat -c %s "$work/trelvander.ntp" 2>/dev/null || echo 0) bytes"
if [ "$status" -ne 0 ] || [ -s "$work/bdteval.err" ]; then
  cat "$work/bdteval.err" >&2
  exit 1
fi

# Every row read back: 100 scans of 11..1001 thresholds, 100 x 110,000
# events. ntpdump formats on several threads; kept to two cores here.
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 2 ))-$(( $(nproc) - 1 ))")
start=$(date +%s)
"$build/tools/ntpdump/ntpdump" "$work/trelvander.ntp" >"$work/listing"
"${pin[@]}" "$build/tools/ntpdump/ntpdump" "$work/trelvander.ntp" 10 | wc -l >"$work/rows10"
"${pin[@]}" "$build/tools/ntpdump/ntpdump" "$work/trelvander.ntp" 12 | wc -l >"$work/rows12"
echo "ntpdump: $(( $(date +%s) - start ))s"
cat "$work/listing"
# Each CSV has a header line.
if [ "$(cat "$work/rows10")" -ne $((50600 + 1)) ] || [ "$(cat "$work/rows12")" -ne $((11000000 + 1)) ]; then
  echo "unexpected row counts: $(cat "$work/rows10") and $(cat "$work/rows12") lines" >&2
  exit 1
fi
echo "clean"
