#!/usr/bin/env bash
# Reading speed of test.dat in each way programs write numbers: the
# full-size events (110,000 x 52, bdtgen --seed 7) written in each form,
# read by bdteval with a model of no trees (the run is then the reading)
# and by the straightforward list-directed reader of the gfortran runtime
# (bench/input/straightforward_read.f90), in turn, in one series.
#
# usage: bench/input/number_forms.sh [--rounds N] [--cpu N] [--compare OTHER_BUILD]
#                                    [--unsynced] [--cpu-time] [--forms "F ..."] BUILD_DIR
#
#   BUILD_DIR       a built tree with driver/bdteval, tools/gen/bdtgen and
#                   bench/input/straightforward_read (built where gfortran is)
#   --rounds N      runs of each program per form (default 5); medians count
#   --cpu N         every timed program pinned to processor N (taskset)
#   --compare OTHER also OTHER/driver/bdteval (an earlier build), in turn,
#                   its report checked to be the same
#   --unsynced      time BUILD_DIR's bench/output/bdteval_unsynced (the program
#                   without its syncs, which cost a run of some 60 ms more than
#                   its reading) in place of its bdteval, e.g. beside a build
#                   from before the syncs
#   --cpu-time      processor time of each whole process (perf stat -e
#                   task-clock) in place of wall time, and the least of the
#                   rounds in place of the median: steadier on a shared machine
#   --forms LIST    forms as bdtgen --number-form names them, each optionally
#                   with :L (exponent letter L) or :+ (plus signs), e.g. "e:D g9:+"
#
# Prints per form the file size, the median wall time (or least processor
# time) of each program, the bytes per second and the ratio to the
# straightforward reader.
set -euo pipefail

rounds=5
pin=()
compare=""
unsynced=0
cpu_time=0
forms="shortest e e:e e:D e:+ list list:D list:+ g9 g9:E g9:D g9:+ g6 g6:+ f f:+"
while [[ $# -gt 1 ]]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --cpu) pin=(taskset -c "$2"); shift 2 ;;
    --compare) compare=$(cd "$2" && pwd); shift 2 ;;
    --forms) forms=$2; shift 2 ;;
    --unsynced) unsynced=1; shift ;;
    --cpu-time) cpu_time=1; shift ;;
    *) break ;;
  esac
done
if [[ $# -ne 1 ]]; then
  sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
build=$(cd "$1" && pwd)
bdteval=$build/driver/bdteval
((unsynced)) && bdteval=$build/bench/output/bdteval_unsynced
bdtgen=$build/tools/gen/bdtgen
yardstick=$build/bench/input/straightforward_read
for tool in "$bdteval" "$bdtgen" "$yardstick"; do
  [[ -x $tool ]] || { echo "missing: $tool" >&2; exit 2; }
done
if ((cpu_time)) && ! command -v perf >/dev/null; then
  echo "--cpu-time needs perf (Debian: linux-perf)" >&2
  exit 2
fi
[[ -z $compare || -x $compare/driver/bdteval ]] || { echo "missing: $compare/driver/bdteval" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time (or processor time) of one run in the case directory, in
# milliseconds.
timed() {
  local out=$1
  shift
  if ((cpu_time)); then
    (cd "$work/case" && perf stat -x, -e task-clock -o "$work/perf.txt" "${pin[@]}" "$@" >"$out" 2>&1)
    awk -F, '/task-clock/ { printf "%d\n", $1 }' "$work/perf.txt"
    return
  fi
  local start end
  start=$(date +%s%N)
  (cd "$work/case" && "${pin[@]}" "$@" >"$out" 2>&1)
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
# The median of the rounds, or the least with --cpu-time.
of_rounds() {
  if ((cpu_time)); then
    tr ' ' '\n' | grep . | sort -n | head -n 1
  else
    tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
  fi
}

printf '%-10s %-18s %5s %9s %16s %8s' form example MB gfortran bdteval "x gfortran"
[[ -n $compare ]] && printf ' %16s %8s %7s' OTHER "x gfortran" speed-up
printf '\n'
for spec in $forms; do
  form=${spec%%:*}
  args=(--number-form "$form")
  case $spec in
    *:+) args+=(--plus-sign) ;;
    *:?) args+=(--exponent-letter "${spec##*:}") ;;
  esac
  rm -rf "$work/case"
  "$bdtgen" --seed 7 --trees 0 --signal 55000 --background 55000 "${args[@]}" "$work/case" >/dev/null
  bytes=$(stat -c %s "$work/case/test.dat")
  example=$(sed -n 2p "$work/case/test.dat" | awk '{ print $4 }')
  [[ $form == list || $form == f ]] && example=$(sed -n 2p "$work/case/test.dat" | cut -c1-17 | tr ' ' '_')
  g="" n="" o=""
  for ((r = 0; r < rounds; r++)); do
    g+=" $(timed "$work/yardstick.out" "$yardstick")"
    n+=" $(timed "$work/new.out" "$bdteval")"
    [[ -n $compare ]] && o+=" $(timed "$work/other.out" "$compare/driver/bdteval")"
  done
  grep -q '110000' "$work/yardstick.out" || { echo "$spec: the straightforward reader did not read every event" >&2; exit 1; }
  grep -q 'TOTAL/SGNL/BKGD_test=      110000' "$work/new.out" || { echo "$spec: bdteval did not read every event" >&2; exit 1; }
  if [[ -n $compare ]] && ! cmp -s "$work/new.out" "$work/other.out"; then
    echo "$spec: the reports differ" >&2
    exit 1
  fi
  gm=$(of_rounds <<<"$g") nm=$(of_rounds <<<"$n")
  mb=$(awk "BEGIN { printf \"%.0f\", $bytes / 1e6 }")
  printf '%-10s %-18s %5s %7d ms %5d ms %4.0f MB/s %7.1fx' "$spec" "$example" "$mb" "$gm" "$nm" \
    "$(awk "BEGIN { print $bytes / 1e3 / $nm }")" "$(awk "BEGIN { print $gm / $nm }")"
  if [[ -n $compare ]]; then
    om=$(of_rounds <<<"$o")
    printf ' %5d ms %4.0f MB/s %7.1fx %6.2fx' "$om" "$(awk "BEGIN { print $bytes / 1e3 / $om }")" \
      "$(awk "BEGIN { print $gm / $om }")" "$(awk "BEGIN { print $om / $nm }")"
  fi
  printf '\n'
done
