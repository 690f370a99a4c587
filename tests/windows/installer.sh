#!/usr/bin/env bash
# installer.sh INSTALLER EMULATOR
# The installer, run silently in a wine prefix of its own, puts both programs,
# the read-me and an uninstaller in Program Files\Tuner and a Start-menu
# folder with the tuner; the installed tunerctl.exe runs; the uninstaller
# takes it all away again.
set -euo pipefail
installer=$1 emulator=$2
[ -f "$installer" ] || { echo "no installer at $installer (scripts/build-windows makes it)"; exit 1; }
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
trap 'rm -rf "$WINEPREFIX"' EXIT
folder="$WINEPREFIX/drive_c/Program Files/Tuner"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tuner"

"$emulator" "$installer" /S
for f in "$folder/tuner.exe" "$folder/tunerctl.exe" "$folder/ReadMe.txt" "$folder/Uninstall.exe" \
         "$menu/Tuner.lnk" "$menu/Uninstall.lnk"; do
  [ -f "$f" ] || { echo "not installed: $f"; exit 1; }
done
identity=$("$emulator" "$folder/tunerctl.exe" --simulator identify)
[ "$identity" = "DSD-770-31EQ-V3.0" ] || { echo "installed tunerctl.exe says: $identity"; exit 1; }

# The uninstaller copies itself away and runs from there: wait for it.
"$emulator" "$folder/Uninstall.exe" /S
for _ in $(seq 1 60); do
  [ ! -e "$folder" ] && [ ! -e "$menu" ] && { echo "installed, ran and uninstalled"; exit 0; }
  sleep 0.5
done
echo "left after uninstalling:"; find "$folder" "$menu" 2>/dev/null
exit 1
