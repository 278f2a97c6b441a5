#!/usr/bin/env bash
# End to end: `tapfield play` in a real X window under Xvfb. Real mouse clicks (xdotool) raise
# the score; when the game shows screens, a HUD button opens one and the back key closes it;
# the window is closed the way a window manager closes it; the game ends with status 0 and the
# store holds the score that was shown. Then the gallery scene: a click opens a tab. Usage: play.sh [BUILD_DIR] (default build/release); a
# sanitizer build (build/asan) runs the same way, its leak check passing over what system
# libraries keep at exit (tests/lsan.supp).
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  build=$(cd "${1:-build/release}" && pwd)
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "play.sh: $tool is missing; run scripts/setup" >&2; exit 1; }
  done
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # The window is 540x960; the screen leaves room around it.
  xvfb-run -a -s "-screen 0 1024x1100x24" bash "$0" --inside "$build" "$tmp"
  exit $?
fi

build=$2
tmp=$3
bin=$build/apps/tapfield
if grep -q "^TAPFIELD_SANITIZE:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
  export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/lsan.supp:print_suppressions=0"
  # Mesa's GL driver is unloaded before the leak check runs, so what it keeps cannot be told
  # from ours: the sanitizer run draws with SDL's software renderer, without GL.
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  echo "play.sh: sanitizer build"
fi
close=$build/tests/tapfield_close_window
log=$tmp/log.txt
fail() {
  echo "play.sh: FAIL: $*" >&2
  [ -f "$log" ] && tail -n 20 "$log" >&2
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
  exit 1
}
# Waits up to $2 seconds for the pattern $1 in the log.
wait_log() {
  local deadline=$((SECONDS + $2))
  until grep -q -- "$1" "$log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    kill -0 "$pid" 2>/dev/null || fail "the game ended early"
    sleep 0.1
  done
}
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
click() {  # a real click at window pixel $1,$2
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.15
}

SDL_AUDIODRIVER=dummy "$bin" play --data-dir "$tmp/data" --log "$log" --window 540x960 --seed 1 2>"$tmp/err.txt" &
pid=$!
wait_log "first frame" 20 || fail "no first frame within 20 s"
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tapfield$' | head -n 1 || true)
[ -n "$win" ] || fail "no window named Tapfield"
echo "play.sh: window $win is up"

# With the game's screens: the loading screen fills for 5 s, the HUD opens and 2 s later the
# native-ad interlude, whose close button shows after its countdown; the back key closes it.
if grep -q "cloneView: ZPTLoadingView" "$log"; then
  wait_log "cloneView: ZPTNativeAdsView" 15 || fail "the interlude did not open"
  sleep 7
  xdotool key --window "$win" Escape
  sleep 0.5
fi

# Five taps on the play area, below the player.
before=$(count "UpdateScoreOnClick")
for _ in 1 2 3 4 5; do click 270 680; done
sleep 0.3
taps=$(( $(count "UpdateScoreOnClick") - before ))
[ "$taps" -eq 5 ] || fail "5 clicks scored $taps times"
shown=$(grep -o "UpdateScoreOnClick: [0-9]*" "$log" | tail -n 1 | grep -o "[0-9]*$")
echo "play.sh: 5 clicks scored, score $shown"

# A screen opens from the HUD's settings button and covers the play area; the back key closes
# it and the play area takes clicks again.
if grep -q "cloneView: ZPTInGameView" "$log"; then
  click "${SETTINGS_X:-465}" "${SETTINGS_Y:-822}"
  wait_log "cloneView: ZPTSettingView" 3 || fail "the settings screen did not open"
  sleep 0.5
  before=$(count "UpdateScoreOnClick")
  click 270 680
  [ "$(count "UpdateScoreOnClick")" -eq "$before" ] || fail "a click went through the settings screen"
  xdotool key --window "$win" Escape
  # Closing the screen puts the ad loading overlay up for 2 s.
  sleep 2.6
  click 270 680
  sleep 0.3
  [ "$(count "UpdateScoreOnClick")" -eq $((before + 1)) ] || fail "the back key did not close the settings screen"
  shown=$(grep -o "UpdateScoreOnClick: [0-9]*" "$log" | tail -n 1 | grep -o "[0-9]*$")
  echo "play.sh: the settings screen opened, covered the play area and closed with the back key"
fi

# Closes the window of "$pid" and requires a clean end: within 10 s, status 0, and nothing on
# its standard error "$2" (no library's own lines, no sanitizer report). "$1" names it.
close_and_end() {
  "$close" "$win"
  local deadline=$((SECONDS + 10)) status=0
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the $1 did not end within 10 s of closing its window"
    sleep 0.1
  done
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the $1 ended with status $status"
  if [ -s "$2" ]; then fail "stderr: $(cat "$2")"; fi
}

close_and_end game "$tmp/err.txt"

dump=$(echo dump | "$bin" sim --data-dir "$tmp/data" --log /dev/null -)
stored=$(echo "$dump" | grep -o '"ZPTScore":"[0-9]*"' | grep -o '[0-9]*')
[ -n "$stored" ] || fail "the store holds no score: $dump"
# The once-a-second tick may have added the score per second after the last click.
[ "$stored" -ge "$shown" ] || fail "the store holds $stored, the game showed $shown"
echo "play.sh: the window closed cleanly and the store holds the score ($stored)"

# The gallery scene: a real click on the Network tab shows it, and a click on its Download
# button (there only while the tab shows) starts the download of the bundled text.
log=$tmp/gallery-log.txt
SDL_AUDIODRIVER=dummy "$bin" play --scene Gallery --data-dir "$tmp/gallery" --log "$log" --window 540x960 --seed 1 \
  2>"$tmp/gallery-err.txt" &
pid=$!
wait_log "first frame" 20 || fail "no first frame of the gallery within 20 s"
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tapfield$' | head -n 1 || true)
[ -n "$win" ] || fail "no gallery window named Tapfield"
sleep 0.5
click 486 910   # tab_Network, the last of the five tabs along the bottom
sleep 0.3
click 270 780   # btn_Download, at the foot of the Network tab
wait_log "Downloading: file://" 5 || fail "the Network tab did not open, or its Download did not start"
echo "play.sh: the gallery's Network tab opened with a real click and its download started"
close_and_end gallery "$tmp/gallery-err.txt"
echo "play.sh: PASS"
