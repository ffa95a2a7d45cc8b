#!/bin/sh
# Pixel-for-pixel comparison of two sets of page shots (from pageshots):
#   tools/compare-pages.sh <before folder> <after folder>
# Prints the number of differing pixels of each picture; fails when any differ.
set -u
before=$1
after=$2
status=0
for shot in "$before"/*.png; do
  name=$(basename "$shot")
  if [ ! -f "$after/$name" ]; then
    echo "$name: missing in $after"; status=1; continue
  fi
  diff=$(compare -metric AE "$shot" "$after/$name" null: 2>&1)
  echo "$name: $diff differing pixels"
  [ "$diff" = "0" ] || status=1
done
exit $status
