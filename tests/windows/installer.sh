#!/usr/bin/env bash
# installer.sh INSTALLER EMULATOR LNK_TARGET_EXE PROJECT_NSI
# The installer, run silently in a wine prefix of its own, puts both programs,
# the read-me and an uninstaller in Program Files\Tuner and a Start-menu
# folder with the tuner, the tuner on its simulator and the uninstaller. Each
# entry is opened as Windows reads it (LNK_TARGET_EXE) and what it starts
# must exist; the tuner's entries are started (each draws its window into a
# picture and ends), and so is what the finish page's "Run Tuner" names
# (PROJECT_NSI, the installer's script). The uninstall entry shows tuner.exe's
# own icon. The tuner leaves only the registry keys the user guide lists; the
# uninstaller takes the rest away again.
set -euo pipefail
installer=$1 emulator=$2 lnk_target=$3 nsi=$4
[ -f "$installer" ] || { echo "no installer at $installer (scripts/build-windows makes it)"; exit 1; }
export WINEPREFIX WINEDLLOVERRIDES="winemenubuilder.exe=d"  # no menu entries on the machine running the test
WINEPREFIX=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT  # the server would write on into it
folder="$WINEPREFIX/drive_c/Program Files/Tuner"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tuner"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tuner'
fail() { echo "$*"; exit 1; }

# The subkeys of a registry key, one a line; nothing for a key that is not there.
subkeys() { { "$emulator" reg query "$1" 2>/dev/null || true; } | tr -d '\r' | sed -n 's/^HKEY_[A-Z_]*\\.*\\\([^\\]*\)$/\1/p' | sort; }
# The data of a value, or nothing.
value_of() { { "$emulator" reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
unix_path() { "$emulator" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { "$emulator" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

"$emulator" "$installer" /S
for f in "$folder/tuner.exe" "$folder/tunerctl.exe" "$folder/ReadMe.txt" "$folder/Uninstall.exe" \
         "$menu/Tuner.lnk" "$menu/Tuner (simulator).lnk" "$menu/Uninstall.lnk"; do
  [ -f "$f" ] || fail "not installed: $f"
done
identity=$("$emulator" "$folder/tunerctl.exe" --simulator identify | tr -d '\r')
[ "$identity" = "DSD-770-31EQ-V3.0" ] || fail "installed tunerctl.exe says: $identity"
software_before=$(subkeys 'HKCU\Software')

# Every entry starts a program that is there; the tuner's entries start it.
declare -A arguments_of
for entry in "Tuner" "Tuner (simulator)" "Uninstall"; do
  shortcut=$("$emulator" "$lnk_target" "$(windows_path "$menu/$entry.lnk")" | tr -d '\r') ||
    fail "the entry \"$entry\" cannot be read"
  program=$(sed -n 1p <<<"$shortcut")
  arguments_of[$entry]=$(sed -n 2p <<<"$shortcut")
  [ -f "$(unix_path "$program")" ] || fail "the entry \"$entry\" starts $program, which does not exist"
  echo "\"$entry\" starts $program ${arguments_of[$entry]}"
  [ "$entry" = "Uninstall" ] && continue
  picture="$entry.png"
  read -r -a words <<<"${arguments_of[$entry]}"
  (cd "$WINEPREFIX" && "$emulator" "$(unix_path "$program")" "${words[@]}" --screenshot "$picture")
  [ -s "$WINEPREFIX/$picture" ] || fail "the entry \"$entry\" drew no window"
done
[ "${arguments_of[Tuner (simulator)]}" = "--simulator" ] || fail "the simulator's entry does not start the simulator"

# "Run Tuner" on the installer's last page.
run=$(tr -d '\r' <"$nsi" | sed -n 's/^ *!define MUI_FINISHPAGE_RUN "\(.*\)"$/\1/p')
[ -n "$run" ] || fail "the installer offers no \"Run Tuner\""
run=${run/\$INSTDIR/C:\\Program Files\\Tuner}
[ -f "$(unix_path "$run")" ] || fail "\"Run Tuner\" starts $run, which does not exist"

# The uninstall entry's icon is the one tuner.exe carries.
icon=$(value_of "$uninstall_key" DisplayIcon)
[ -f "$(unix_path "$icon")" ] || fail "the uninstall entry's DisplayIcon \"$icon\" does not exist"
wrestool -l --type=14 "$(unix_path "$icon")" | grep -q . || fail "$icon carries no icon"

# What the tuner left in the user's registry: only the keys the guide lists,
# its stored folder in Windows' own form.
for key in $(comm -13 <(echo "$software_before") <(subkeys 'HKCU\Software')); do
  case "$key" in
    DSP-330-PRO.exe | KDR517.exe | QtProject) ;;
    *) fail "the tuner left HKCU\\Software\\$key, which the user guide does not list" ;;
  esac
done
path=$(value_of 'HKCU\Software\DSP-330-PRO.exe\USB' Path)
[ -n "$path" ] && [ "${path//\//}" = "$path" ] || fail "the stored folder is \"$path\", not a Windows path"

# The uninstaller copies itself away and runs from there: wait for it.
"$emulator" "$folder/Uninstall.exe" /S
for _ in $(seq 1 60); do
  if [ ! -e "$folder" ] && [ ! -e "$menu" ]; then
    [ -z "$(value_of "$uninstall_key" DisplayName)" ] || fail "the uninstall entry is left"
    [ -z "$(subkeys 'HKLM\Software' | grep -x 'Car-audio processor software team')" ] ||
      fail "the installer's key is left under HKLM\\Software"
    echo "installed, ran and uninstalled"
    exit 0
  fi
  sleep 0.5
done
echo "left after uninstalling:"; find "$folder" "$menu" 2>/dev/null
exit 1
