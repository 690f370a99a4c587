#!/usr/bin/env bash
# subsystems.sh OBJDUMP TUNER_EXE TUNERCTL_EXE
# tuner.exe is a windowed program (Windows opens no console beside it);
# tunerctl.exe a console program, as a command-line tool must be.
set -euo pipefail
objdump=$1 tuner=$2 tunerctl=$3
subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))$/\1/p'; }
status=0
for pair in "$tuner:Windows GUI" "$tunerctl:Windows CUI"; do
  program=${pair%%:*} wanted=${pair#*:}
  found=$(subsystem "$program")
  echo "$(basename "$program"): $found"
  [ "$found" = "$wanted" ] || { echo "  expected $wanted"; status=1; }
done
exit $status
