# Sourced by the cross-checks (tests/arm64, tests/web): runs the demo, with a dump after every
# command that moves time and a screenshot where it ends, on the desktop build and on another,
# and says whether the two printed the same dumps and log lines and drew the same picture.
#   same_demo WORK WHERE NATIVE_TAPFIELD -- OTHER_COMMAND...   (WHERE: "on arm64", ...)
# Returns 1 when they differ (what differs on standard error).
same_demo() {
  local work=$1 where=$2 native=$3 side
  shift 4
  local -a other=("$@") run
  awk '{ print } /^(wait|frames|tap|press|drag)/ { print "dump" }' content/Demo/demo.sim >"$work/demo.sim"
  echo "screenshot $work/shot.png" >>"$work/demo.sim"
  # Both runs use the same paths, so that the log lines that name them match too.
  for side in native other; do
    if [ $side = native ]; then run=("$native"); else run=("${other[@]}"); fi
    rm -rf "$work/data"
    "${run[@]}" sim --data-dir "$work/data" --seed 7 --start-time 2026-03-01T09:00:00 --log "$work/log.txt" \
      "$work/demo.sim" >"$work/dumps-$side.txt"
    mv "$work/log.txt" "$work/log-$side.txt"
    mv "$work/shot.png" "$work/shot-$side.png"
  done
  local same=0
  if cmp -s "$work/dumps-native.txt" "$work/dumps-other.txt" && cmp -s "$work/log-native.txt" "$work/log-other.txt"; then
    echo "same-results: demo: $(grep -c '^{' "$work/dumps-native.txt") dumps and $(wc -l <"$work/log-native.txt") log lines, identical"
  else
    echo "same-results: the demo ran differently $where:" >&2
    diff "$work/dumps-native.txt" "$work/dumps-other.txt" | head -20 >&2 || true
    diff "$work/log-native.txt" "$work/log-other.txt" | head -20 >&2 || true
    same=1
  fi
  if cmp -s "$work/shot-native.png" "$work/shot-other.png"; then
    echo "same-results: screenshot at the end of the demo: identical"
  else
    echo "same-results: the screenshot at the end of the demo differs $where" >&2
    same=1
  fi
  return $same
}
