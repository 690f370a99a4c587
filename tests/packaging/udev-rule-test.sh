#!/bin/sh
# udev-rule-test.sh RULES-FILE
# Runs `udevadm test` with the tuner's rule against synthetic hidraw nodes:
# a sysfs tree laid out as the kernel lays out a USB HID device's hidraw
# node (usb device > interface > hid device > hidraw), mounted over /sys in a
# private mount namespace. The processor (0483:5750) must get the seat's
# access tag; another product of the vendor, another vendor's device with the
# same product id and a non-hidraw node of the processor must not.
# Exits 77 (skipped) where no mount namespace can be made.
set -eu
rules=$(realpath "$1")

if [ "${UDEV_RULE_TEST_INSIDE:-}" != 1 ]; then
    command -v udevadm >/dev/null || { echo "udevadm missing: skipped"; exit 77; }
    unshare -m true 2>/dev/null || { echo "no mount namespace here: skipped"; exit 77; }
    exec env UDEV_RULE_TEST_INSIDE=1 unshare -m sh "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One USB HID device, bus 1 port N, with its hidraw node hidrawN.
add_device() { # port vendor product
    port=$1 vendor=$2 product=$3
    usb=$work/sys/devices/pci0000:00/0000:00:14.0/usb1/1-$port
    iface=$usb/1-$port:1.0
    hid=$iface/0003:$vendor:$product.000$port
    node=$hid/hidraw/hidraw$port
    mkdir -p "$node" "$work/sys/class/hidraw"
    printf '%s\n' "$vendor" >"$usb/idVendor"
    printf '%s\n' "$product" >"$usb/idProduct"
    printf '0200\n' >"$usb/bcdDevice"
    printf 'DEVTYPE=usb_device\nPRODUCT=%s/%s/200\nBUSNUM=001\nDEVNUM=00%s\n' \
        "${vendor#0}" "$product" "$port" >"$usb/uevent"
    printf 'DEVTYPE=usb_interface\nINTERFACE=3/0/0\n' >"$iface/uevent"
    printf '03\n' >"$iface/bInterfaceClass"
    printf 'HID_ID=0003:0000%s:0000%s\nHID_NAME=synthetic\n' "$vendor" "$product" >"$hid/uevent"
    printf 'MAJOR=240\nMINOR=%s\nDEVNAME=hidraw%s\n' "$port" "$port" >"$node/uevent"
    printf '240:%s\n' "$port" >"$node/dev"
    ln -s ../../../../../../bus/usb "$usb/subsystem"
    ln -s ../../../../../../../bus/usb "$iface/subsystem"
    ln -s ../../../../../../../../bus/hid "$hid/subsystem"
    ln -s ../../../../../../../../../../class/hidraw "$node/subsystem"
    ln -s ../../devices/pci0000:00/0000:00:14.0/usb1/1-$port/1-$port:1.0/0003:$vendor:$product.000$port/hidraw/hidraw$port \
        "$work/sys/class/hidraw/hidraw$port"
}
mkdir -p "$work/sys/bus/usb" "$work/sys/bus/hid" "$work/rules"
add_device 1 0483 5750
add_device 2 0483 5751
add_device 3 1234 5750
cp "$rules" "$work/rules/"
mount --bind "$work/sys" /sys
mount -t tmpfs tmpfs /run/udev 2>/dev/null || { mkdir -p /run/udev && mount -t tmpfs tmpfs /run/udev; }
mkdir /run/udev/rules.d
cp "$rules" /run/udev/rules.d/

# sysfs-backed paths only, unless told otherwise (as systemd's own tests of fake trees do).
export SYSTEMD_DEVICE_VERIFY_SYSFS=0
failed=0
check() { # syspath expected(tagged|untagged) what
    out=$(udevadm test --action=add "$1" 2>&1) || { echo "udevadm test failed on $3:"; echo "$out"; failed=1; return; }
    # Tagged, and logind's access builtin runs for it (in the seat rules that follow ours).
    if printf '%s\n' "$out" | grep -q '^TAGS=.*:uaccess:' && printf '%s\n' "$out" | grep -qx "run: 'uaccess'"; then
        got=tagged
    else
        got=untagged
    fi
    [ -n "${UDEV_RULE_TEST_SHOW:-}" ] && printf "%s\n" "$out"
    if [ "$got" = "$2" ]; then
        echo "ok: $3 is $got"
    else
        echo "FAIL: $3 is $got, expected $2"; printf '%s\n' "$out" | grep -E '^(TAGS|CURRENT_TAGS|DEVNAME|SUBSYSTEM)=|tuner' ; failed=1
    fi
}
check /sys/class/hidraw/hidraw1 tagged "the processor's hidraw node (0483:5750)"
check /sys/class/hidraw/hidraw2 untagged "another product of the vendor (0483:5751)"
check /sys/class/hidraw/hidraw3 untagged "another vendor's product 5750 (1234:5750)"
check /sys/devices/pci0000:00/0000:00:14.0/usb1/1-1 untagged "the processor's USB device node"
# Access for the seat's user only: no mode, group or owner for everyone else.
if grep -Eq '(MODE|GROUP|OWNER)[:+]?=' "$rules"; then
    echo "FAIL: the rule sets a mode, group or owner"; failed=1
else
    echo "ok: the rule sets no mode, group or owner"
fi
exit $failed
