#!/usr/bin/env bash
# A power cut at several moments of a run, on an ext4 file system in a
# loop-mounted image: after the file system comes back (unmount, mount:
# the journal replayed), trelvander.ntp must be the previous file or the
# new complete one, byte for byte - never anything else - and the new one
# once the run has exited 0 (a cut right after the exit, and one two
# seconds later, when the journal has been committed without the data of
# a file that was never synced).
#
# usage: power_cut_test.sh BDTEVAL BDTGEN POWER_CUT EXAMPLES_DIR
#
# Needs root, a loop device, mkfs.ext4 and faketime (the file's date words
# pinned, so that both files are known byte for byte). Without them the
# test is skipped (status 77), unless BDTEVAL_REQUIRE_POWER_CUT=1 (as in
# CI), when it fails and says what is missing.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
bdteval=$(realpath "$1") bdtgen=$(realpath "$2") power_cut=$(realpath "$3")
examples=$(realpath "$4")

unavailable() {
  if [[ ${BDTEVAL_REQUIRE_POWER_CUT:-} == 1 ]]; then
    echo "power-cut test: FAILED: $1 (this test needs root, a loop device, mkfs.ext4 and faketime)" >&2
    exit 1
  fi
  echo "power-cut test: skipped: $1"
  exit 77
}
[[ $(id -u) -eq 0 ]] || unavailable "not running as root"
for tool in losetup mkfs.ext4 mount umount faketime; do
  command -v "$tool" >/dev/null || unavailable "no $tool"
done

work=$(mktemp -d)
mnt=$work/mnt
loop=""
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  [[ -n $loop ]] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT

# 256 MB, sparse: room for the bigger case's inputs, previous file and
# temporary file.
truncate -s 256M "$work/disk.img"
loop=$(losetup -f --show "$work/disk.img" 2>"$work/losetup.err") ||
  unavailable "cannot make a loop device: $(cat "$work/losetup.err")"
mkfs.ext4 -q -F "$loop"
mkdir "$mnt"

previous_time="2030-01-01 12:00:00"
new_time="2031-06-01 12:00:00"

# The cases: the bundled example, and one bigger run (1000 trees, 20,000
# events: a file of 48 MB) whose data the page cache can hold for long.
mkdir -p "$work/small" "$work/big"
cp "$examples/treeindex.dat" "$examples/test.dat" "$work/small/"
"$bdtgen" --seed 5 --trees 1000 --nodes 89 --signal 10000 --background 10000 "$work/big" >/dev/null

# The previous and the new file of a case, made on the ordinary disk.
references() {
  local case=$1
  mkdir -p "$work/ref/$case"
  cp "$work/$case/treeindex.dat" "$work/$case/test.dat" "$work/ref/$case/"
  (cd "$work/ref/$case" && faketime "$previous_time" "$bdteval" >/dev/null &&
    mv trelvander.ntp previous.ntp && faketime "$new_time" "$bdteval" >/dev/null &&
    mv trelvander.ntp new.ntp)
  cmp -s "$work/ref/$case/previous.ntp" "$work/ref/$case/new.ntp" &&
    { echo "power-cut test: the two reference files do not differ" >&2; exit 1; }
  return 0
}
references small
references big

failures=0
# One trial: the case's inputs and previous file on the fresh file system,
# synced; the run, cut at MOMENT; the file system back; its trelvander.ntp
# judged.
trial() {
  local case=$1 moment=$2
  local ref=$work/ref/$case
  mount -o commit=1 "$loop" "$mnt"
  rm -rf "$mnt/run"
  mkdir "$mnt/run"
  cp "$work/$case/treeindex.dat" "$work/$case/test.dat" "$mnt/run/"
  cp "$ref/previous.ntp" "$mnt/run/trelvander.ntp"
  sync
  local bytes outcome
  bytes=$(stat -c %s "$ref/new.ntp")
  outcome=$("$power_cut" "$mnt/run" "$moment" "$bytes" faketime "$new_time" "$bdteval" \
    2>"$work/run.err" | tail -n 1) || true
  umount "$mnt"
  mount -o commit=1 "$loop" "$mnt"
  local found="something else"
  if [[ ! -e $mnt/run/trelvander.ntp ]]; then
    found="no trelvander.ntp"
  elif cmp -s "$mnt/run/trelvander.ntp" "$ref/previous.ntp"; then
    found="the previous file"
  elif cmp -s "$mnt/run/trelvander.ntp" "$ref/new.ntp"; then
    found="the new file"
  else
    found="something else ($(stat -c %s "$mnt/run/trelvander.ntp") bytes)"
  fi
  local verdict=ok
  case $found in
    # A run that exited 0 has said its file is in place.
    "the previous file") [[ $moment == ended || $moment == committed ]] &&
      [[ $outcome == "caught 0" ]] && verdict=FAILED ;;
    "the new file") ;;
    *) verdict=FAILED ;;
  esac
  printf 'power-cut test: %-5s cut when %-9s (%s, run status %s): %s: %s\n' "$case" "$moment" \
    "${outcome% *}" "${outcome#* }" "$found" "$verdict"
  if [[ $verdict != ok ]]; then
    failures=$((failures + 1))
    sed 's/^/  run: /' "$work/run.err" >&2
  fi
  rm -rf "$mnt/run"
  umount "$mnt"
}

for moment in writing written renamed ended committed; do trial small "$moment"; done
trial big committed

if ((failures > 0)); then
  echo "power-cut test: $failures trial(s) failed: trelvander.ntp was neither the previous nor the new file, or not the new one after a run that exited 0" >&2
  exit 1
fi
echo "power-cut test: every trial left the previous or the new file"
