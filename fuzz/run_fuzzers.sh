#!/usr/bin/env bash
# Long fuzzing run of the reader targets, each in its own process, in the
# background, then a summary of executions and findings.
#
#   fuzz/run_fuzzers.sh [options]
#     --time SECONDS     run time per target (default 1800; 0: no run, e.g.
#                        only --update-corpus from an earlier run's corpora)
#     --targets "LIST"   among model event ntp number (default all four)
#     --build DIR        clang + ASan/UBSan + libFuzzer build (default build-fuzz)
#     --work DIR         grown corpora, artifacts, logs (default DIR/fuzz-work)
#     --keep-going       fork mode: record a crash or hang and carry on
#     --update-corpus    afterwards, minimise each grown corpus into fuzz/corpus/
#
# One process per target, so four cores at most; the machine is shared.
# Crash, hang and out-of-memory inputs land in WORK/<target>/artifacts/;
# keep each as tests/fuzz_regressions/<target>/<what-it-is> once fixed.
# Reproduce one with:  BUILD/fuzz/fuzz_<target> ARTIFACT
set -euo pipefail
cd "$(dirname "$0")/.."

time_per_target=1800
targets="model event ntp number"
build=build-fuzz
work=""
keep_going=0
update_corpus=0
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_per_target=$2; shift 2 ;;
    --targets) targets=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep-going) keep_going=1; shift ;;
    --update-corpus) update_corpus=1; shift ;;
    *) echo "usage: $0 [--time S] [--targets LIST] [--build DIR] [--work DIR] [--keep-going] [--update-corpus]" >&2
       exit 2 ;;
  esac
done
build=$(realpath -m "$build")
work=$(realpath -m "${work:-$build/fuzz-work}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBDTEVAL_SANITIZE=ON -DBDTEVAL_FUZZ=ON -DBDTEVAL_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 --target fuzz_model fuzz_event fuzz_ntp fuzz_number bdteval bdtgen

# Input size limits: a model of ~800 node lines, an event file of ~1200
# events, an ntuple file of 16 records, one number's text.
declare -A max_len=([model]=65536 [event]=32768 [ntp]=65536 [number]=256)

golden=${BDTEVAL_GOLDEN_DIR:-tests/fixtures/golden}
golden_qe=${BDTEVAL_GOLDEN_QE_DIR:-tests/fixtures/golden-qe}

make_seeds() {
  local seeds=$work/seeds
  rm -rf "$seeds"
  mkdir -p "$seeds"/{model,event,ntp,number} "$work/gen"
  for dir in "$golden"/*/; do
    local name
    name=$(basename "$dir")
    [ -f "$dir/treeindex.dat" ] && cp --no-preserve=mode "$dir/treeindex.dat" "$seeds/model/golden_$name"
    [ -f "$dir/test.dat" ] && cp --no-preserve=mode "$dir/test.dat" "$seeds/event/golden_$name"
    [ -f "$dir/trelvander.ntp" ] && cp --no-preserve=mode "$dir/trelvander.ntp" "$seeds/ntp/golden_$name"
  done
  for dir in "$golden_qe"/*/; do
    [ -f "$dir/trelvander.ntp" ] && cp --no-preserve=mode "$dir/trelvander.ntp" "$seeds/ntp/golden_qe_$(basename "$dir")"
  done
  # Generated pairs of several shapes, and the ntuple files of their runs.
  local shape
  for shape in "1 10 5 3 2" "2 25 3 5 5" "3 3 89 2 2" "4 1 3 1 0" "5 12 7 10 10" \
               "6 20 9 200 150" "7 40 15 60 40"; do
    set -- $shape
    local out=$work/gen/s$1
    "$build/tools/gen/bdtgen" --force --seed "$1" --trees "$2" --nodes "$3" --signal "$4" \
      --background "$5" "$out" >/dev/null
    cp "$out/treeindex.dat" "$seeds/model/gen_s$1"
    cp "$out/test.dat" "$seeds/event/gen_s$1"
    (cd "$out" && "$build/driver/bdteval" >/dev/null) && cp "$out/trelvander.ntp" "$seeds/ntp/gen_s$1"
  done
  # Zeros at the end of the last record come back as padding.
  local f
  for f in "$seeds"/ntp/*; do
    python3 - "$f" <<'PY'
import sys
p = sys.argv[1]
b = open(p, 'rb').read()
floor = max(len(b) - 4096 + 1, 0)
t = b.rstrip(b'\0')
open(p, 'wb').write(b[:max(len(t), floor)])
PY
  done
  local n=0 text
  for text in 0.75000E+00 1234 -1.00000 -1 0.125-03 5 NaN -Inf infinity 1E39 1e-46 \
              3.4028235E38 3.40282357E38 1.17549435E-38 1.401298464324817e-45 7.0e-46 \
              0.000000000000000000000000000000000000000000001 2147483647 -2147483648 \
              99999999999 +.5D+1 - . E5 1.5+2; do
    printf '%s' "$text" >"$seeds/number/s$((n++))"
  done
}

run_target() {
  local t=$1
  local dir=$work/$t
  mkdir -p "$dir/corpus" "$dir/artifacts" "fuzz/corpus/$t" "tests/fuzz_regressions/$t"
  local mode=()
  if [ "$keep_going" = 1 ]; then
    mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  "$build/fuzz/fuzz_$t" "${mode[@]}" \
    -dict="fuzz/dict/$t.dict" -max_len="${max_len[$t]}" \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -max_total_time="$time_per_target" -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" "$work/seeds/$t" "fuzz/corpus/$t" "tests/fuzz_regressions/$t" \
    >"$dir/log" 2>&1
}

mkdir -p "$work"
status=0
if [ "$time_per_target" -gt 0 ]; then
  make_seeds
  start=$(date +%s)
  pids=()
  for t in $targets; do
    run_target "$t" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  elapsed=$(( $(date +%s) - start ))

  echo "fuzzing took ${elapsed}s"
  for t in $targets; do
    log=$work/$t/log
    execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{s+=$2} END {print s+0}')
    [ "$execs" = 0 ] && execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    found=$(find "$work/$t/artifacts" -type f | wc -l)
    echo "$t: ${execs:-?} executions, $found artifacts in $work/$t/artifacts (log $log)"
  done
fi

# The kept corpus is replayed by the test suite, so it stays small: the
# inputs that add coverage when cut to a short length, then (smallest
# first, within a byte budget) whole inputs that still add covered edges.
# Ntuple files are kept in the sparse form fuzz_ntp also reads, and only
# by the second rule.
declare -A short_len=([model]=1024 [event]=1024 [ntp]=0 [number]=256)
declare -A budget=([model]=150000 [event]=60000 [ntp]=150000 [number]=20000)
edges() { "$1" -runs=0 "$2" 2>&1 | grep -o 'INITED cov: [0-9]*' | awk '{print $3}'; }
if [ "$update_corpus" = 1 ]; then
  for t in $targets; do
    fuzzer=$build/fuzz/fuzz_$t
    all=$work/$t/all
    kept=$work/$t/kept
    rm -rf "$all" "$kept" && mkdir -p "$all" "$kept" "fuzz/corpus/$t" "$work/$t/corpus"
    "$fuzzer" -merge=1 -max_len="${max_len[$t]}" "$all" "fuzz/corpus/$t" "$work/$t/corpus" \
      >"$work/$t/merge.log" 2>&1 || { echo "$t: merge failed, see $work/$t/merge.log" >&2; exit 1; }
    [ "$t" = ntp ] && python3 fuzz/sparse_ntp.py "$all"/*
    if [ "${short_len[$t]}" -gt 0 ]; then
      "$fuzzer" -merge=1 -max_len="${short_len[$t]}" "$kept" "$all" >>"$work/$t/merge.log" 2>&1
    fi
    covered=$(edges "$fuzzer" "$kept")
    bytes=$( (cat "$kept"/* 2>/dev/null || true) | wc -c)
    for f in $(ls -rS "$all"); do
      size=$(stat -c %s "$all/$f")
      [ "$size" -le "${short_len[$t]}" ] && continue
      [ $((bytes + size)) -gt "${budget[$t]}" ] && continue
      cp "$all/$f" "$kept/$f"
      now=$(edges "$fuzzer" "$kept")
      if [ "$now" -gt "$covered" ]; then
        covered=$now
        bytes=$((bytes + size))
      else
        rm "$kept/$f"
      fi
    done
    rm -rf "fuzz/corpus/$t" && mv "$kept" "fuzz/corpus/$t"
    echo "$t: kept corpus $(ls "fuzz/corpus/$t" | wc -l) files, $bytes bytes," \
         "$covered edges (all $(ls "$all" | wc -l) inputs: $(edges "$fuzzer" "$all"))"
  done
fi
exit $status
