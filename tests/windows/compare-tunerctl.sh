#!/usr/bin/env bash
# compare-tunerctl.sh LINUX_TUNERCTL WINDOWS_TUNERCTL_EXE EMULATOR
# Runs the same commands through the Linux tunerctl and tunerctl.exe (under
# the emulator, wine), each in a folder of its own holding a copy of the same
# simulator state and input files, with relative paths so that what they
# print can match. Every command's output (stdout and stderr) and exit status
# must be identical, and so must every file the two folders hold afterwards.
set -euo pipefail
linux=$1 windows=$2 emulator=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/linux" "$work/windows"
for side in linux windows; do
  cd "$work/$side"
  printf 'Filter Settings file\nPreamp: -6.5 dB\nFilter 1: ON PK Fc 4000 Hz Gain -3.5 dB Q 2\nFilter 2: ON LSC Fc 60 Hz Gain 6 dB Q 0.7\nFilter 3: ON PK Fc 800.4 Hz Gain 2.25 dB Q 5.8\n' >eq.txt
  head -c 1000 /dev/zero | tr '\0' '\125' >fw.dsp
done

# One command a line; the simulator's state file comes first on each.
commands=(
  "identify"
  "dump --json"
  "routing set 1 2 55"
  "routing show --json"
  "slot store 2 -- 低音炮设置"
  "slot list"
  "preset save 全部.dspa"
  "preset save live.dsps"
  "preset show live.dsps --json"
  "preset show 全部.dspa"
  "set 3 gain -6 delay 1.25 hp 80 hp-slope 24"
  "band 3 5 freq 1000 gain -3.5 q 1.414"
  "set 3 gain -70"
  "eq import 3 eq.txt"
  "eq export 3"
  "eq export 3 exported.txt"
  "preset load live.dsps"
  "firmware fw.dsp"
  "slot recall 2"
  "dump"
  "--chinese identify"
)

failures=0
for command in "${commands[@]}"; do
  read -r -a args <<<"$command"
  (cd "$work/linux" && set +e; "$linux" --simulator=状态.sim "${args[@]}" >out 2>&1; echo "exit $?" >>out)
  (cd "$work/windows" && set +e; "$emulator" "$windows" --simulator=状态.sim "${args[@]}" >out 2>&1; echo "exit $?" >>out)
  if ! cmp -s "$work/linux/out" "$work/windows/out"; then
    echo "differs: tunerctl $command"
    diff "$work/linux/out" "$work/windows/out" | head -n 20 || true
    failures=$((failures + 1))
  fi
  rm "$work/linux/out" "$work/windows/out"
done

# The files each left behind: the state, the presets, the export.
if ! diff -r "$work/linux" "$work/windows"; then
  echo "the files differ afterwards"
  failures=$((failures + 1))
fi
ls "$work/linux"
echo "${#commands[@]} commands, $failures differences"
[ "$failures" -eq 0 ]
