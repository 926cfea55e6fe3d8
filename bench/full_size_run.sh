#!/usr/bin/env bash
# Times one whole bdteval run on the full-size case: 110,000 events (55,000
# signal, 55,000 background) and 1000 trees of 89 node records, made by
# bdtgen. Prints the wall time and the peak resident memory of the run.
#
# usage: bench/full_size_run.sh [--straightforward] [--zero-trees] [--compare OTHER_BUILD]
#                                [--unsynced] [--rounds N] [--fresh] [--number-form F]
#                                [--cpu N] BUILD_DIR
#
#   BUILD_DIR          a built tree holding driver/bdteval and tools/gen/bdtgen.
#                      The timing targets assume HBOOK calls that do nothing,
#                      which the do-nothing library of any build provides:
#                        cmake --build build --target hbook_noop
#                        cmake -S . -B build-noop -DCMAKE_BUILD_TYPE=Release \
#                          -DBDTEVAL_PACKLIB=ON \
#                          -DBDTEVAL_PACKLIB_LIBS=$PWD/build/bench/scoring/libhbook_noop.a
#                        cmake --build build-noop
#                      (the bundled HBOOK layer writes a file of some 270 MB).
#   --straightforward  also time bench/scoring/bdteval_straightforward (the same
#                      program with the straightforward scoring and scan, about
#                      15 s), check that both print the same, and print the ratio.
#   --zero-trees       a model of no trees: the run is then mostly reading test.dat.
#   --compare OTHER    also time OTHER/driver/bdteval (e.g. a build of an earlier
#                      commit), alternating with BUILD_DIR's, check that both
#                      print the same, and print the ratio.
#   --unsynced         compare, in the same way, with BUILD_DIR's
#                      bench/output/bdteval_unsynced: the program without its
#                      syncs, to show what durability costs (with the bundled
#                      layer, which writes the file).
#   --rounds N         runs of each program (default 1; with --compare 3); the
#                      fastest counts, as the machine is shared.
#   --number-form F    test.dat's values written in form F (bdtgen --number-form:
#                      shortest, e, list, g9, g6, f), by BUILD_DIR's bdtgen.
#   --cpu N            run every timed program pinned to processor N (taskset).
#   --fresh            remove trelvander.ntp before each run. By default each
#                      run replaces the one of the run before, as a user
#                      rerunning does; ext4 then starts writing the new file
#                      out when it is renamed over the old one (its guard
#                      for files replaced by rename), and the run waits for
#                      part of that.
#
# Before each run the dirty pages of the machine are written out (sync,
# not timed), so that no run waits for the writing of the one before.
#
# Needs GNU time as /usr/bin/time.
set -euo pipefail

straightforward=0
fresh=0
trees=1000
compare=""
unsynced=0
rounds=""
number_form=shortest
pin=()
while [[ $# -gt 1 ]]; do
  case $1 in
    --straightforward) straightforward=1; shift ;;
    --zero-trees) trees=0; shift ;;
    --compare) compare=$(cd "$2" && pwd)/driver/bdteval; shift 2 ;;
    --unsynced) unsynced=1; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --number-form) number_form=$2; shift 2 ;;
    --cpu) pin=(taskset -c "$2"); shift 2 ;;
    *) break ;;
  esac
done
if [[ $# -ne 1 ]]; then
  sed -n '2,45p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
build=$(cd "$1" && pwd)
((unsynced)) && compare=$build/bench/output/bdteval_unsynced
rounds=${rounds:-$([[ -n $compare ]] && echo 3 || echo 1)}
bdteval=$build/driver/bdteval
bdtgen=$build/tools/gen/bdtgen
baseline=$build/bench/scoring/bdteval_straightforward
for tool in "$bdteval" "$bdtgen" /usr/bin/time; do
  [[ -x $tool ]] || { echo "missing: $tool" >&2; exit 2; }
done
if [[ -n $compare && ! -x $compare ]]; then
  echo "missing: $compare" >&2
  exit 2
fi
if ((straightforward)) && [[ ! -x $baseline ]]; then
  echo "missing: $baseline (build target bdteval_straightforward)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bdtgen" --seed 7 --trees "$trees" --nodes 89 --signal 55000 --background 55000 \
  --number-form "$number_form" "$work/case" >/dev/null

# Runs a program in the case directory; sets wall and cpu (user + system,
# seconds) and rss (kB).
timed_run() {
  local program=$1 name=$2
  ((fresh)) && rm -f "$work/case/trelvander.ntp"
  sync
  (cd "$work/case" && /usr/bin/time -v "${pin[@]}" "$program" >"$work/$name.out" 2>"$work/$name.time")
  local clock
  clock=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$name.time")
  wall=$(awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }' <<<"$clock")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$name.time")
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$work/$name.time")
}

# The fastest of `rounds` runs of bdteval from BUILD_DIR (and OTHER, in
# turn); sets fast_wall/fast_rss and other_wall/other_rss, and the least
# processor time of the rounds, fast_cpu and other_cpu.
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
fast_wall="" other_wall="" fast_cpu="" other_cpu=""
for ((round = 0; round < rounds; round++)); do
  timed_run "$bdteval" bdteval
  [[ $(best "$wall" "$fast_wall") == "$wall" ]] && { fast_wall=$wall; fast_rss=$rss; }
  fast_cpu=$(best "$cpu" "$fast_cpu")
  if [[ -n $compare ]]; then
    timed_run "$compare" other
    [[ $(best "$wall" "$other_wall") == "$wall" ]] && { other_wall=$wall; other_rss=$rss; }
    other_cpu=$(best "$cpu" "$other_cpu")
  fi
done
printf 'bdteval                  wall %6.2f s   cpu %6.2f s   peak RSS %6.1f MB\n' "$fast_wall" "$fast_cpu" "$(awk "BEGIN { print $fast_rss / 1024 }")"
if [[ -n $compare ]]; then
  label=$( ((unsynced)) && echo 'bdteval_unsynced' || echo 'bdteval of OTHER')
  printf '%-24s wall %6.2f s   cpu %6.2f s   peak RSS %6.1f MB\n' "$label" "$other_wall" "$other_cpu" "$(awk "BEGIN { print $other_rss / 1024 }")"
  if cmp -s "$work/bdteval.out" "$work/other.out"; then
    echo "standard output: identical"
  else
    echo "standard output: DIFFERENT" >&2
    exit 1
  fi
  if ((unsynced)); then
    awk "BEGIN { printf \"durable / unsynced: %.2fx wall, %.2fx cpu\n\", $fast_wall / $other_wall, $fast_cpu / $other_cpu }"
  else
    awk "BEGIN { printf \"OTHER / BUILD_DIR: %.2fx wall, %.2fx cpu\n\", $other_wall / $fast_wall, $other_cpu / $fast_cpu }"
  fi
fi

if ((straightforward)); then
  timed_run "$baseline" straightforward
  printf 'bdteval_straightforward  wall %6.2f s   peak RSS %6.1f MB\n' "$wall" "$(awk "BEGIN { print $rss / 1024 }")"
  if cmp -s "$work/bdteval.out" "$work/straightforward.out"; then
    echo "standard output: identical"
  else
    echo "standard output: DIFFERENT" >&2
    exit 1
  fi
  awk "BEGIN { printf \"speed-up: %.1fx\n\", $wall / $fast_wall }"
fi
