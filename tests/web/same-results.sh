#!/usr/bin/env bash
# The browser build computes what the desktop build computes: the floating-point conversions
# (which the browser build supplies itself) agree in bulk with libstdc++'s, and tapfield sim, the
# desktop's and the browser build's under node, run on the demo with a dump after every step and
# a software-rendered screenshot, print the same dumps and log lines and draw the same picture.
#   tests/web/same-results.sh [NATIVE_BUILD [WEB_BUILD]]   (default build/release build/wasm)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/same-demo.sh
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

same_demo "$work" "in the browser build" "$native/apps/tapfield" -- "${node[@]}" "$web/apps/web/tapfield.js" || failed=1
exit $failed
