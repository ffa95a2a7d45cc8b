#!/bin/sh
# Renders the skin set and writes one PNG per page into contact-sheet/ at the
# repository root: Normal, Over and Down side by side, and the element layout.
# Usage: tools/contact-sheet.sh [build dir]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target contact_sheet
echo "contact sheet: $root/contact-sheet/"
