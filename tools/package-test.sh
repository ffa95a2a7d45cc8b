#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it:
# the file list, the Depends line, the maintainer scripts and conffiles, the
# stripped program, the copyright file and changelog, the launcher, autostart
# entry and metainfo (with their validators), and Debian's own checker,
# lintian --pedantic, which may report only the tags in
# packaging/lintian-allowed (each with the reason it cannot apply).
# Usage: tools/package-test.sh <build dir> [--sanitized]
#   --sanitized: the build carries the sanitizers' flags instead of the
#   hardening ones, so lintian's hardening tags are expected.
set -uo pipefail
build=$(cd "${1:?usage: package-test.sh <build dir> [--sanitized]}" && pwd)
sanitized=${2:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
app_id=com.talvenor.vx70lum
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
grep -v '^/usr/share/vx70lum/skins/' "$work/all" >"$work/files"
cat >"$work/expected" <<LIST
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
/usr/share
/usr/share/applications
/usr/share/applications/$app_id.desktop
/usr/share/doc
/usr/share/doc/vx70lum
/usr/share/doc/vx70lum/changelog.gz
/usr/share/doc/vx70lum/copyright
/usr/share/icons
/usr/share/icons/hicolor
/usr/share/man
/usr/share/man/man1
/usr/share/man/man1/vx70lum.1.gz
/usr/share/metainfo
/usr/share/metainfo/$app_id.metainfo.xml
/usr/share/vx70lum
/usr/share/vx70lum/Icon.ico
/usr/share/vx70lum/IconUnplug.ico
/usr/share/vx70lum/config-in-home
/usr/share/vx70lum/skins
LIST
for size in 16 24 32 48 64 128 256; do
  printf '%s\n' "/usr/share/icons/hicolor/${size}x${size}" "/usr/share/icons/hicolor/${size}x${size}/apps" \
    "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" >>"$work/expected"
done
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/files" >"$work/files.diff" || { fail "file list differs:"; cat "$work/files.diff"; }

# The skin set is shipped whole, and nothing else sits in skins/.
(cd "$build/bin/skins" && find . -type f ! -name .rendered | sed 's|^\./|/usr/share/vx70lum/skins/|' | sort) >"$work/skins.expected"
awk '$1 ~ /^-/ {print $6}' "$work/listing" | sed 's|^\./|/|' | grep '^/usr/share/vx70lum/skins/' | sort >"$work/skins.files"
[[ -s "$work/skins.expected" ]] || fail "no rendered skins in $build/bin/skins"
diff -u "$work/skins.expected" "$work/skins.files" >/dev/null || fail "skins/ in the package differs from the rendered skin set"

# The program: mode 0755, stripped of symbols, .comment and .note.
grep -q '^-rwxr-xr-x .* \./usr/bin/vx70lum$' "$work/listing" || fail "the program is not mode 0755"

# Depends: found by the library scan, never a -dev package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for pkg in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libhidapi-hidraw0 \
           libudev1 libjpeg62-turbo libx11-6 libxdo3 fonts-liberation "fonts-wqy-microhei | fonts-noto-cjk"; do
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a development package"
grep -Eq 'libqt6core6 \(>= [0-9]' <<<"$depends" || fail "Depends carries no library versions (library scan not run?)"
for field in Package Version Maintainer Description Section Homepage; do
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

# The files themselves.
dpkg-deb -x "$deb" "$work/root"
version=$(dpkg-deb -f "$deb" Version)
program="$work/root/usr/bin/vx70lum"
sections=$(readelf -S -W "$program" 2>/dev/null)
for section in .symtab .comment .note .debug_info; do
  grep -qF " $section " <<<"$sections" && fail "the program keeps its $section section"
done

doc="$work/root/usr/share/doc/vx70lum"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  || fail "the copyright file is not in the machine-readable format"
changelog_top=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n1)
[[ "$changelog_top" == "vx70lum ($version) "* ]] || fail "the changelog's newest entry is not $version: $changelog_top"

launcher="$work/root/usr/share/applications/$app_id.desktop"
autostart="$work/root/etc/xdg/autostart/vx70lum-tray.desktop"
metainfo="$work/root/usr/share/metainfo/$app_id.metainfo.xml"
grep -qx 'Exec=vx70lum' "$launcher" || fail "the launcher does not start vx70lum"
grep -qx 'Exec=vx70lum Hide' "$autostart" || fail "the autostart entry does not start vx70lum Hide"
for entry in "$launcher" "$autostart"; do
  grep -qx "Icon=$app_id" "$entry" || fail "$(basename "$entry") does not name the icon $app_id"
done
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release entry for $version"
for picture in $(grep -o '!\[[^]]*\](docs/[^)]*)' "$source_dir/README.md" | sed 's|.*(docs/||; s|)$||'); do
  grep -q "<image>.*/$picture</image>" "$metainfo" || fail "the metainfo lacks the README's screenshot $picture"
done
grep -q 'TAG+="uaccess"' "$work/root/usr/lib/udev/rules.d/70-vx70lum.rules" || fail "the udev rule lacks uaccess"
gzip -t "$work/root/usr/share/man/man1/vx70lum.1.gz" || fail "the man page is not gzip"
desktop-file-validate "$launcher" "$autostart" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"

# Debian's checker: every error, warning, info, pedantic and experimental tag
# fails unless packaging/lintian-allowed names it.
allowed=$(sed 's/#.*//' "$source_dir/packaging/lintian-allowed" | awk 'NF {print $1}')
if [[ "$sanitized" == --sanitized ]]; then
  allowed+=$'\n'"hardening-no-fortify-functions"$'\n'"hardening-no-bindnow"
fi
lintian --info --display-experimental --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
grep -E '^[EWIPX]: ' "$work/lintian" >"$work/lintian.tags" || true
while read -r line; do
  tag=$(awk '{print $3}' <<<"$line")
  grep -qxF "$tag" <<<"$allowed" || fail "lintian: $line"
done <"$work/lintian.tags"
grep -E '^[EWIPX]: ' "$work/lintian" >/dev/null || echo "lintian: no tags"

if [[ $failures -ne 0 ]]; then
  echo "package test: $failures check(s) failed"
  exit 1
fi
echo "package test: all checks passed"
