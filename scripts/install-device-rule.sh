#!/bin/sh
# Lets the user at the seat use Quorvanti's USB loggers: puts the program's
# device rule where udev reads it and applies it to the devices plugged in
# now. Run it as root, from the sources (scripts/) or where the program is
# installed (<prefix>/share/quorvanti/).
#
# A rule that gives access with TAG+="uaccess" acts only from
# /etc/udev/rules.d or /usr/lib/udev/rules.d (never under /usr/local) and
# only in a file whose name sorts before 73-seat-late.rules.
set -eu
here=$(dirname "$(readlink -f "$0")")
name=70-quorvanti.rules
target=/etc/udev/rules.d
rule=
for candidate in "$here/$name" "$here/../resources/udev/$name"; do
    if [ -f "$candidate" ]; then
        rule=$candidate
        break
    fi
done
if [ -z "$rule" ]; then
    echo "install-device-rule.sh: $name is not beside this script" >&2
    exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install-device-rule.sh: run it as root" >&2
    exit 1
fi
mkdir -p "$target"
install -m 0644 "$rule" "$target/$name"
echo "Installed $target/$name"
# A logger plugged in now gets the access at once; one plugged in later gets
# it as it comes.
if ! udevadm control --reload-rules; then
    echo "install-device-rule.sh: udev did not reload its rules; they act from the next start of the system" >&2
    exit 1
fi
udevadm trigger --subsystem-match=hidraw --subsystem-match=usb
echo "Reloaded the device rules: unplug and plug the logger in again if it is still refused."
