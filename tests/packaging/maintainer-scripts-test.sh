#!/bin/sh
# maintainer-scripts-test.sh DEBIAN-SCRIPTS-FOLDER
# Runs the mediahost package's postinst and postrm as dpkg would, in a
# private mount namespace over copies of /etc and an empty /var/lib, so the
# machine's own users are never touched: configure creates the service's
# system user in the serial ports' and the sound card's groups, a second
# configure (an upgrade) keeps it, and purge removes the user, its group and
# its state folder. Exits 77 (skipped) where no mount namespace can be made.
set -eu
scripts=$(realpath "$1")

if [ "${MAINTAINER_SCRIPTS_TEST_INSIDE:-}" != 1 ]; then
    command -v adduser >/dev/null || { echo "adduser missing: skipped"; exit 77; }
    unshare -m true 2>/dev/null || { echo "no mount namespace here: skipped"; exit 77; }
    exec env MAINTAINER_SCRIPTS_TEST_INSIDE=1 unshare -m sh "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
mount -t tmpfs tmpfs /var/lib

failed=0
check() { # description command...
    what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}
groups_of() { id -nG mediahost 2>/dev/null | tr ' ' '\n' | sort | tr '\n' ' '; }

getent passwd mediahost >/dev/null && { echo "FAIL: a mediahost user exists before the test"; exit 1; }
sh "$scripts/postinst" configure "" >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: postinst configure"; exit 1; }
entry=$(getent passwd mediahost || true)
uid=$(echo "$entry" | cut -d: -f3)
is_system_user() { [ -n "$entry" ] && [ "$uid" -lt 1000 ]; }
check "configure creates a system user (uid ${uid:-none})" is_system_user
check "its home is the service's state folder" [ "$(echo "$entry" | cut -d: -f6)" = /var/lib/mediahost ]
check "it cannot log in" [ "$(echo "$entry" | cut -d: -f7)" = /usr/sbin/nologin ]
check "its groups are its own, dialout and audio only (got: $(groups_of))" [ "$(groups_of)" = "audio dialout mediahost " ]

sh "$scripts/postinst" configure 1.0.0 >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: postinst configure on upgrade"; exit 1; }
check "an upgrade keeps the same user" [ "$(getent passwd mediahost | cut -d: -f3)" = "$uid" ]

mkdir -p /var/lib/mediahost/.mplayer
sh "$scripts/postrm" remove >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: postrm remove"; exit 1; }
check "remove keeps the user" [ -n "$(getent passwd mediahost || true)" ]
sh "$scripts/postrm" purge >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: postrm purge"; exit 1; }
check "purge removes the user" [ -z "$(getent passwd mediahost || true)" ]
check "purge removes its group" [ -z "$(getent group mediahost || true)" ]
check "purge removes it from dialout and audio" [ -z "$(grep -E '^(dialout|audio):.*mediahost' /etc/group || true)" ]
check "purge removes its state folder" [ ! -e /var/lib/mediahost ]
exit $failed
