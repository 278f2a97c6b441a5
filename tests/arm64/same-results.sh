#!/usr/bin/env bash
# The arm64 build computes what the desktop build computes: the asset generator paints the same
# bytes, and the simulator, run on the demo with a dump after every step and a software-rendered
# screenshot, prints the same dumps and draws the same picture.
#   tests/arm64/same-results.sh [NATIVE_BUILD [ARM64_BUILD]]   (default build/release build/arm64)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build/release}
arm=${2:-build/arm64}
for b in "$native" "$arm"; do
  if [ ! -x "$b/apps/tapfield" ] || [ ! -x "$b/tools/tapfield_assetgen" ]; then
    echo "same-results: $b has no tapfield or tapfield_assetgen; build it first (make build build-arm64)" >&2
    exit 2
  fi
done
emulator=$(command -v qemu-aarch64) || { echo "same-results: qemu-aarch64 is missing (scripts/setup --arm64)" >&2; exit 2; }
# The target's own libraries, whatever QEMU_LD_PREFIX says (as in cmake/aarch64-linux-gnu.cmake).
emulator=("$emulator" -L /)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

"$native/tools/tapfield_assetgen" "$work/art-native" >/dev/null
"${emulator[@]}" "$arm/tools/tapfield_assetgen" "$work/art-arm64" >/dev/null
if diff -r "$work/art-native" "$work/art-arm64" >"$work/art.diff"; then
  echo "same-results: generated art: $(find "$work/art-native" -type f | wc -l) files, identical"
else
  echo "same-results: generated art differs:" >&2
  cat "$work/art.diff" >&2
  failed=1
fi

# The demo with a dump after every command that moves time, then a screenshot of where it ends.
awk '{ print } /^(wait|frames|tap|press|drag)/ { print "dump" }' content/Demo/demo.sim >"$work/demo.sim"
echo "screenshot $work/shot.png" >>"$work/demo.sim"
# Both runs use the same paths, so that the log lines that name them match too.
for side in native arm64; do
  if [ $side = native ]; then run=("$native/apps/tapfield"); else run=("${emulator[@]}" "$arm/apps/tapfield"); fi
  rm -rf "$work/data"
  "${run[@]}" sim --data-dir "$work/data" --seed 7 --start-time 2026-03-01T09:00:00 --log "$work/log.txt" \
    "$work/demo.sim" >"$work/dumps-$side.txt"
  mv "$work/log.txt" "$work/log-$side.txt"
  mv "$work/shot.png" "$work/shot-$side.png"
done
if cmp -s "$work/dumps-native.txt" "$work/dumps-arm64.txt" && cmp -s "$work/log-native.txt" "$work/log-arm64.txt"; then
  echo "same-results: demo: $(grep -c '^{' "$work/dumps-native.txt") dumps and $(wc -l <"$work/log-native.txt") log lines, identical"
else
  echo "same-results: the demo ran differently on arm64:" >&2
  diff "$work/dumps-native.txt" "$work/dumps-arm64.txt" | head -20 >&2 || true
  diff "$work/log-native.txt" "$work/log-arm64.txt" | head -20 >&2 || true
  failed=1
fi
if cmp -s "$work/shot-native.png" "$work/shot-arm64.png"; then
  echo "same-results: screenshot at the end of the demo: identical"
else
  echo "same-results: the screenshot at the end of the demo differs on arm64" >&2
  failed=1
fi
exit $failed
