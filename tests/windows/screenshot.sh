#!/usr/bin/env bash
# screenshot.sh TUNER_EXE EMULATOR DOCS OUT.png
# tuner.exe draws its form from the demo state under wine (on the display
# the caller gives, a virtual one in scripts/test-windows) into OUT.png, which
# must be a picture of the size of the Linux one in DOCS.
set -euo pipefail
tuner=$1 emulator=$2 docs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$docs/demo-state.sim" "$work/state.sim"
rm -f "$out"
# Windows has Arial; wine draws it with the metric-compatible font Linux has.
"$emulator" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null
(cd "$work" && "$emulator" "$tuner" --simulator=state.sim --screenshot shot.png)
cp "$work/shot.png" "$out"
# Width and height: bytes 16-23 of a PNG.
size() { od -An -tx1 -j16 -N8 "$1" | tr -d ' \n'; }
if [ "$(size "$out")" != "$(size "$docs/tuner-zh.png")" ]; then
  echo "the Windows picture is $(size "$out"), the Linux one $(size "$docs/tuner-zh.png") (hex width, height)"
  exit 1
fi
cmp -s "$work/state.sim" "$docs/demo-state.sim" || echo "note: the window saved the simulator's state"
echo "drew $out"
