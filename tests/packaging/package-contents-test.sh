#!/bin/sh
# package-contents-test.sh BUILD-DIR PART...   (PART: mediahost, tuner, tuner-gui)
# Makes the Debian packages of the build with CPack (into a scratch folder),
# then checks what they hold: the programs, the unit, the rule, the desktop
# file and the icon at the paths systemd, udev and the desktop read; that
# systemd accepts the unit as shipped; that the shipped mediahost starts
# with the libzembla beside it; and that lintian finds neither an error nor
# a warning in any package.
set -eu
build=$(realpath "$1")
shift
parts=" $* "
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }

for deb in "$work"/packages/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    echo "== $name ($(dpkg-deb -f "$deb" Architecture)): Depends: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$work/$name.list"
    mkdir "$work/$name"
    dpkg-deb -x "$deb" "$work/$name"
    dpkg-deb -e "$deb" "$work/$name/DEBIAN"
done

expect() { # package mode-pattern path
    grep -q "^$2 \./$3\$" "$work/$1.list" 2>/dev/null && echo "ok: $1 holds $3" || fail "$1 lacks $3 (mode $2)"
}
# Every package: share/doc/PACKAGE with the machine-readable copyright, the
# changelog and the user guide, compressed without name or time stamp
# (gzip -9n, header bytes 3-7 zero), and a description package tools read:
# a synopsis line, then an extended text of indented lines.
for deb in "$work"/packages/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    doc=usr/share/doc/$name
    expect "$name" '-rw-r--r--' "$doc/copyright"
    expect "$name" '-rw-r--r--' "$doc/changelog.gz"
    expect "$name" '-rw-r--r--' "$doc/user-guide.md.gz"
    head -n1 "$work/$name/$doc/copyright" 2>/dev/null | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        || fail "$name's copyright is not in the machine-readable format"
    zcat "$work/$name/$doc/changelog.gz" 2>/dev/null | head -n1 | grep -q "^$name ($(dpkg-deb -f "$deb" Version)) " \
        || fail "$name's changelog does not begin with the package and its version"
    for gz in changelog.gz user-guide.md.gz; do
        [ "$(od -An -tx1 -j3 -N5 "$work/$name/$doc/$gz" 2>/dev/null | tr -d ' ')" = 0000000000 ] \
            || fail "$name's $gz carries a name or a time stamp"
    done
    zcat "$work/$name/$doc/user-guide.md.gz" 2>/dev/null | head -n1 | grep -qx '# User guide' || fail "$name lacks the user guide"
    dpkg-deb -f "$deb" Description >"$work/$name.description"
    synopsis=$(head -n1 "$work/$name.description")
    [ -n "$synopsis" ] && [ ${#synopsis} -lt 80 ] || fail "$name's synopsis is empty or too long: $synopsis"
    [ "$(wc -l <"$work/$name.description")" -gt 2 ] && ! tail -n +2 "$work/$name.description" | grep -qv '^ [^ ]' \
        || { cat "$work/$name.description"; fail "$name's extended description is missing or not indented by one space"; }
done

if [ -z "${parts##* mediahost *}" ]; then
    grep -q '8080' "$work/mediahost.description" && grep -q '8081' "$work/mediahost.description" \
        || fail "the mediahost package's description does not name both remote ports"
    expect mediahost '-rwxr-xr-x' usr/lib/mediahost/mediahost
    expect mediahost '-rwxr-xr-x' usr/lib/mediahost/rm.sh
    expect mediahost '-rw.r-.r-.' usr/lib/mediahost/libzembla.so
    expect mediahost '-rw-r--r--' usr/lib/systemd/system/mediahost.service
    expect mediahost '-rwxr-xr-x' usr/bin/r4ctl
    for script in postinst prerm postrm; do
        [ -x "$work/mediahost/DEBIAN/$script" ] && echo "ok: mediahost has $script" || fail "mediahost lacks $script"
    done

    unit=$work/mediahost/usr/lib/systemd/system/mediahost.service
    grep -qx 'ExecStart=/usr/lib/mediahost/mediahost --dsp-port /dev/ttyS2 --panel-port /dev/ttyS1 --port 8080 --http-port 8081 --media-root /run/media' "$unit" \
        || fail "the unit does not start the packaged program with the board's ports and media root"
    grep -qx 'WorkingDirectory=/usr/lib/mediahost' "$unit" || fail "the unit's working directory is not the program's"
    grep -qx 'Restart=on-failure' "$unit" || fail "the unit does not restart on failure"
    grep -qx 'User=mediahost' "$unit" || fail "the unit does not run the program as its own user"
    grep -qx 'SupplementaryGroups=dialout audio' "$unit" || fail "the unit does not give the serial ports' and the sound card's groups"
    grep -qx 'ExecStartPre=+/usr/lib/mediahost/rm.sh /run/media' "$unit" || fail "the unit does not clear the media root with rm.sh first"
    grep -q '8080' "$unit" && grep -q '8081' "$unit" || fail "the unit does not name both remote ports"
    if command -v systemd-analyze >/dev/null; then
        # Checked inside the unpacked package, so the paths it names must exist
        # there; the system's own units stand beside it for its dependencies.
        cp -rn /usr/lib/systemd/system/. "$work/mediahost/usr/lib/systemd/system/"
        if SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --root="$work/mediahost" /usr/lib/systemd/system/mediahost.service \
            >"$work/verify.log" 2>&1 && ! grep -q mediahost "$work/verify.log"; then
            echo "ok: systemd-analyze verify accepts the unit"
        else
            cat "$work/verify.log"; fail "systemd-analyze verify rejects the unit"
        fi
        # At most 4.5, "OK" (the tool counts in tenths).
        systemd-analyze security --offline=true --no-pager "$unit" >"$work/security.log" 2>&1 || true
        exposure=$(sed -n 's/.*Overall exposure level for mediahost.service: \([0-9.]*\) .*/\1/p' "$work/security.log")
        if [ -n "$exposure" ] && [ "$(echo "$exposure" | tr -d .)" -le 45 ]; then
            echo "ok: systemd-analyze security rates the unit $exposure"
        else
            grep '✗' "$work/security.log"; tail -n 1 "$work/security.log"
            fail "systemd-analyze security rates the unit ${exposure:-not at all}, above 4.5"
        fi
    fi
    if [ "$(dpkg-deb -f "$work"/packages/mediahost_*.deb Architecture)" = "$(dpkg --print-architecture)" ]; then
        "$work/mediahost/usr/lib/mediahost/mediahost" --help >"$work/help.log" 2>&1 && grep -q -- --media-root "$work/help.log" \
            && echo "ok: the packaged mediahost runs with its own libzembla" || { cat "$work/help.log"; fail "the packaged mediahost does not run"; }
        ldd "$work/mediahost/usr/lib/mediahost/mediahost" | grep -q "=> $work/mediahost/usr/lib/mediahost/libzembla.so" \
            || fail "the packaged mediahost does not load the libzembla beside it"
    fi
fi

if [ -z "${parts##* tuner *}" ]; then
    expect tuner '-rwxr-xr-x' usr/bin/tunerctl
    expect tuner '-rw-r--r--' usr/lib/udev/rules.d/70-tuner.rules
    expect tuner '-rw-r--r--' usr/share/tuner/cars/default-car.json
    for picture in tuner-zh.png tuner-en.png output-panel.png; do
        expect tuner '-rw-r--r--' "usr/share/doc/tuner/$picture"
    done
    if [ -z "${parts##* tuner-gui *}" ]; then
        expect tuner '-rwxr-xr-x' usr/bin/tuner
        expect tuner '-rw-r--r--' usr/share/applications/tuner.desktop
        for size in 16 32 48 64 128 256; do
            expect tuner '-rw-r--r--' "usr/share/icons/hicolor/${size}x$size/apps/tuner.png"
        done
        if command -v desktop-file-validate >/dev/null; then
            desktop-file-validate "$work/tuner/usr/share/applications/tuner.desktop" && echo "ok: the desktop file is valid" \
                || fail "desktop-file-validate rejects the desktop file"
        fi
    fi
fi

# Every program on the PATH has its manual page; lintian checks that and the rest.
for deb in "$work"/packages/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    for program in $(sed -n 's|^-rwx.* \./usr/bin/||p' "$work/$name.list"); do
        expect "$name" '-rw-r--r--' "usr/share/man/man1/$program.1.gz"
    done
done
if command -v lintian >/dev/null; then
    for deb in "$work"/packages/*.deb; do
        name=$(dpkg-deb -f "$deb" Package)
        if lintian --fail-on error,warning "$deb" >"$work/lintian-$name.log" 2>&1; then
            echo "ok: lintian finds no error and no warning in $name"
        else
            cat "$work/lintian-$name.log"; fail "lintian finds errors or warnings in $name"
        fi
    done
else
    fail "lintian is not installed (scripts/install-deps installs it)"
fi
exit $failed
