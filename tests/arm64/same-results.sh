#!/usr/bin/env bash
# The arm64 build computes what the desktop build computes: the asset generator paints the same
# bytes, and the simulator, run on the demo with a dump after every step and a software-rendered
# screenshot, prints the same dumps and draws the same picture.
#   tests/arm64/same-results.sh [NATIVE_BUILD [ARM64_BUILD]]   (default build/release build/arm64)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/same-demo.sh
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

same_demo "$work" "on arm64" "$native/apps/tapfield" -- "${emulator[@]}" "$arm/apps/tapfield" || failed=1
exit $failed
