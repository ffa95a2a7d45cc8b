#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it:
# the file list, the Depends line, the maintainer scripts and conffiles, the
# launcher and autostart entries (validated where the validators exist).
# Usage: tools/package-test.sh <build dir>
set -uo pipefail
build=$(cd "${1:?usage: package-test.sh <build dir>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_OUTPUT_FILE_PREFIX="$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
[[ -n "$deb" ]] || { echo "FAIL: no .deb written"; exit 1; }
echo "package: $(basename "$deb")"

# Everything but the skin set, exactly.
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$work/all"
grep -v '^/usr/lib/vx70lum/skins/' "$work/all" >"$work/files"
cat >"$work/expected" <<'LIST'
/etc
/etc/xdg
/etc/xdg/autostart
/etc/xdg/autostart/vx70lum-tray.desktop
/usr
/usr/bin
/usr/bin/vx70lum
/usr/lib
/usr/lib/udev
/usr/lib/udev/rules.d
/usr/lib/udev/rules.d/70-vx70lum.rules
/usr/lib/vx70lum
/usr/lib/vx70lum/Icon.ico
/usr/lib/vx70lum/IconUnplug.ico
/usr/lib/vx70lum/config-in-home
/usr/lib/vx70lum/skins
/usr/lib/vx70lum/vx70lum
/usr/share
/usr/share/applications
/usr/share/applications/org.vx70lum.vx70lum.desktop
/usr/share/icons
/usr/share/icons/hicolor
/usr/share/man
/usr/share/man/man1
/usr/share/man/man1/vx70lum.1.gz
/usr/share/metainfo
/usr/share/metainfo/org.vx70lum.vx70lum.metainfo.xml
LIST
for size in 16 24 32 48 64 128 256; do
  printf '%s\n' "/usr/share/icons/hicolor/${size}x${size}" "/usr/share/icons/hicolor/${size}x${size}/apps" \
    "/usr/share/icons/hicolor/${size}x${size}/apps/vx70lum.png" >>"$work/expected"
done
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/files" >"$work/files.diff" || { fail "file list differs:"; cat "$work/files.diff"; }

# The skin set is shipped whole, and nothing else sits in skins/.
(cd "$build/bin/skins" && find . -type f ! -name .rendered | sed 's|^\./|/usr/lib/vx70lum/skins/|' | sort) >"$work/skins.expected"
awk '$1 ~ /^-/ {print $6}' "$work/listing" | sed 's|^\./|/|' | grep '^/usr/lib/vx70lum/skins/' | sort >"$work/skins.files"
[[ -s "$work/skins.expected" ]] || fail "no rendered skins in $build/bin/skins"
diff -u "$work/skins.expected" "$work/skins.files" >/dev/null || fail "skins/ in the package differs from the rendered skin set"

# The start link and the program's mode.
grep -q -- '\./usr/bin/vx70lum -> \.\./lib/vx70lum/vx70lum$' "$work/listing" || fail "/usr/bin/vx70lum is not a link to ../lib/vx70lum/vx70lum"
grep -q '^-rwxr-xr-x .* \./usr/lib/vx70lum/vx70lum$' "$work/listing" || fail "the program is not mode 0755"

# Depends: found by the library scan, never a -dev package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for pkg in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libhidapi-hidraw0 \
           libudev1 libjpeg62-turbo libx11-6 libxdo3 fonts-liberation; do
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a development package"
grep -Eq 'libqt6core6 \(>= [0-9]' <<<"$depends" || fail "Depends carries no library versions (library scan not run?)"
for field in Package Version Maintainer Description Section; do
  [[ -n "$(dpkg-deb -f "$deb" "$field")" ]] || fail "control field $field is empty"
done

# Maintainer scripts and conffiles.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  [[ -x "$work/control/$script" ]] || { fail "$script missing or not executable"; continue; }
  grep -q 'udevadm control --reload-rules' "$work/control/$script" || fail "$script does not reload the udev rules"
  sh -n "$work/control/$script" || fail "$script is not valid sh"
done
grep -qx '/etc/xdg/autostart/vx70lum-tray.desktop' "$work/control/conffiles" 2>/dev/null \
  || fail "the autostart entry is not a conffile"

# The entries themselves.
dpkg-deb -x "$deb" "$work/root"
launcher="$work/root/usr/share/applications/org.vx70lum.vx70lum.desktop"
autostart="$work/root/etc/xdg/autostart/vx70lum-tray.desktop"
grep -qx 'Exec=vx70lum' "$launcher" || fail "the launcher does not start vx70lum"
grep -qx 'Exec=vx70lum Hide' "$autostart" || fail "the autostart entry does not start vx70lum Hide"
grep -q 'TAG+="uaccess"' "$work/root/usr/lib/udev/rules.d/70-vx70lum.rules" || fail "the udev rule lacks uaccess"
gzip -t "$work/root/usr/share/man/man1/vx70lum.1.gz" || fail "the man page is not gzip"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$launcher" "$autostart" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate not installed, entries not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.vx70lum.vx70lum.metainfo.xml" || fail "appstreamcli validate"
else
  echo "note: appstreamcli not installed, metainfo not validated"
fi

if [[ $failures -ne 0 ]]; then
  echo "package test: $failures check(s) failed"
  exit 1
fi
echo "package test: all checks passed"
