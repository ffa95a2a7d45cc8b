#!/usr/bin/env bash
# Installs the .deb into a clean Debian 12 chroot with apt, runs the program
# there as a normal user under Xvfb, validates the desktop entries and the
# metainfo, and removes the package again. Needs root and debootstrap.
#   tools/deb-chroot-check.sh <package.deb> <chroot dir>
# The chroot is made with debootstrap when the folder does not exist yet.
set -euo pipefail
deb=$(readlink -f "${1:?usage: deb-chroot-check.sh <package.deb> <chroot dir>}")
root=${2:?usage: deb-chroot-check.sh <package.deb> <chroot dir>}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

[[ -d "$root/usr" ]] || debootstrap --variant=minbase bookworm "$root" "$mirror"
mounted=()
cleanup() { for ((i=${#mounted[@]}-1; i>=0; i--)); do umount "${mounted[i]}" || true; done; }
trap cleanup EXIT
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"; mounted+=("$root/$fs")
done
cp "$deb" "$root/tmp/vx70lum.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
echo "== apt install"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/vx70lum.deb xvfb xauth
echo "== validators (for this check only)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends desktop-file-utils appstream
in_root desktop-file-validate /usr/share/applications/com.talvenor.vx70lum.desktop /etc/xdg/autostart/vx70lum-tray.desktop
in_root appstreamcli validate --no-net /usr/share/metainfo/com.talvenor.vx70lum.metainfo.xml

echo "== run as a normal user"
in_root id tester >/dev/null 2>&1 || in_root useradd -m tester
in_root su - tester -c 'vx70lum --version && vx70lum --help | head -n 2'
in_root su - tester -c '
  xvfb-run -a vx70lum Simulate >/tmp/vx70lum.log 2>&1 &
  for i in $(seq 1 60); do [ -f ~/.config/vx70lum/Default5.VX70LUM ] && break; sleep 0.5; done
  sleep 1
  echo "files in ~/.config/vx70lum:"; ls ~/.config/vx70lum
  env -u DISPLAY vx70lum Destroy; wait
  echo "program output:"; cat /tmp/vx70lum.log'
in_root test -f /home/tester/.config/vx70lum/Default1.VX70LUM
in_root test ! -e /usr/bin/config
in_root test ! -e /usr/share/vx70lum/config

echo "== remove"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vx70lum
for path in /usr/bin/vx70lum /usr/share/vx70lum /usr/share/doc/vx70lum /usr/lib/udev/rules.d/70-vx70lum.rules \
            /etc/xdg/autostart/vx70lum-tray.desktop /usr/share/applications/com.talvenor.vx70lum.desktop; do
  if in_root test -e "$path"; then echo "left behind: $path"; exit 1; fi
done
echo "chroot check: passed"
