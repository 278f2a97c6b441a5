#!/usr/bin/env bash
# The browser build computes what the desktop build computes: the floating-point conversions
# (which the browser build supplies itself) agree in bulk with libstdc++'s, and tapfield sim, the
# desktop's and the browser build's under node, run on the demo with a dump after every step and
# a software-rendered screenshot, print the same dumps and log lines and draw the same picture.
#   tests/web/same-results.sh [NATIVE_BUILD [WEB_BUILD]]   (default build/release build/wasm)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build/release}
web=${2:-build/wasm}
if [ ! -x "$native/apps/tapfield" ]; then
  echo "same-results: $native has no tapfield; build it first (make build)" >&2
  exit 2
fi
for f in apps/web/tapfield.js tests/web/tapfield_charconv_check.js; do
  if [ ! -f "$web/$f" ]; then
    echo "same-results: $web has no $f; build the web preset first (make test-web builds it)" >&2
    exit 2
  fi
done
node=(node --stack-size=4000)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

c++ -std=c++20 -O2 -o "$work/charconv-native" tests/web/charconv_check.cpp
"$work/charconv-native" >"$work/charconv-native.txt"
"${node[@]}" "$web/tests/web/tapfield_charconv_check.js" >"$work/charconv-web.txt"
if cmp -s "$work/charconv-native.txt" "$work/charconv-web.txt"; then
  echo "same-results: floating-point conversions: $(awk '{n += $2} END {print n}' "$work/charconv-native.txt") in $(wc -l <"$work/charconv-native.txt") kinds, identical"
else
  echo "same-results: the browser build converts floating-point numbers differently (kind, count, hash):" >&2
  diff "$work/charconv-native.txt" "$work/charconv-web.txt" >&2 || true
  echo "  (charconv_check --show KIND on both sides lists the conversions of a kind)" >&2
  failed=1
fi

# The demo with a dump after every command that moves time, then a screenshot of where it ends.
awk '{ print } /^(wait|frames|tap|press|drag)/ { print "dump" }' content/Demo/demo.sim >"$work/demo.sim"
echo "screenshot $work/shot.png" >>"$work/demo.sim"
# Both runs use the same paths, so that the log lines that name them match too.
for side in native web; do
  if [ $side = native ]; then run=("$native/apps/tapfield"); else run=("${node[@]}" "$web/apps/web/tapfield.js"); fi
  rm -rf "$work/data"
  "${run[@]}" sim --data-dir "$work/data" --seed 7 --start-time 2026-03-01T09:00:00 --log "$work/log.txt" \
    "$work/demo.sim" >"$work/dumps-$side.txt"
  mv "$work/log.txt" "$work/log-$side.txt"
  mv "$work/shot.png" "$work/shot-$side.png"
done
if cmp -s "$work/dumps-native.txt" "$work/dumps-web.txt" && cmp -s "$work/log-native.txt" "$work/log-web.txt"; then
  echo "same-results: demo: $(grep -c '^{' "$work/dumps-native.txt") dumps and $(wc -l <"$work/log-native.txt") log lines, identical"
else
  echo "same-results: the demo ran differently in the browser build:" >&2
  diff "$work/dumps-native.txt" "$work/dumps-web.txt" | head -20 >&2 || true
  diff "$work/log-native.txt" "$work/log-web.txt" | head -20 >&2 || true
  failed=1
fi
if cmp -s "$work/shot-native.png" "$work/shot-web.png"; then
  echo "same-results: screenshot at the end of the demo: identical"
else
  echo "same-results: the screenshot at the end of the demo differs in the browser build" >&2
  failed=1
fi
exit $failed
