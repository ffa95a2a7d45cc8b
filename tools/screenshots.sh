#!/bin/sh
# Regenerates the README's screenshots in docs/ from the real program, drawn
# on an X server of its own (Xvfb) with the emulated keyboard.
# Usage: tools/screenshots.sh [build dir]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target windowshot setupshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs"
QT_QPA_PLATFORM=xcb LC_ALL=C xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/bin/windowshot" "$root/docs/main-window.png" "$work/config" Simulate
# The macro manager with two sample macros, in English.
QT_QPA_PLATFORM=xcb LC_ALL=C xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/bin/setupshot" "$root/docs/macro-window.png" 3 0
