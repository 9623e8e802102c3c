# The end-to-end tests' common ground: a demo pack in a temporary folder, the program under Xvfb,
# clicks by xdotool, screenshots kept as output, and the probe (the program's screens headless at
# the window's size in a twin folder) that finds where to click.
# Sourced after GAME_BIN, DATA_BIN, PROBE_BIN and OUT are set.

SCREEN_W=1920 SCREEN_H=1080
# The main menu: one 1024 x 768 design panel centred in the window (smaller windows are filled).
DESIGN_W=1024 DESIGN_H=768

for tool in Xvfb xdotool import identify xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qor_e2e.XXXXXX")
XVFB_PID="" GAME_PID=""
HELPER_PIDS=()
# A program that asks before it quits (a game runs) is killed after a few seconds.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 25); do kill -0 "$1" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  for p in "${HELPER_PIDS[@]}"; do stop_process "$p"; done
  [ -n "$GAME_PID" ] && stop_process "$GAME_PID"
  [ -n "$XVFB_PID" ] && stop_process "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if compgen -G "$WORK/Logs/*.log" >/dev/null; then
    echo "--- game log (last lines) ---"
    tail -n 40 "$WORK"/Logs/*.log
  fi
  [ -f "$WORK/game.out" ] && { echo "--- game output ---"; tail -n 40 "$WORK/game.out"; }
  for r in "$WORK"/*.report; do [ -f "$r" ] && { echo "--- $r ---"; tail -n 40 "$r"; }; done
  exit 1
}

# Polls a command every 0.2 s until it succeeds or the seconds run out.
wait_for() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

# The pack beside the program, and the probe's twin folder, so what it saves stays out of the game's.
e2e_prepare() {
  rm -rf "$OUT" && mkdir -p "$OUT"
  "$DATA_BIN" demo "$WORK" >/dev/null || fail "the demo pack could not be written"
  # The program reads its data beside itself.
  ln "$GAME_BIN" "$WORK/qor_vantor" 2>/dev/null || cp "$GAME_BIN" "$WORK/qor_vantor" || fail "cannot copy the program"
  ln "$PROBE_BIN" "$WORK/qor_e2e_probe" 2>/dev/null || cp "$PROBE_BIN" "$WORK/qor_e2e_probe" || fail "cannot copy the probe"
  "$DATA_BIN" demo "$WORK/twin" >/dev/null || fail "the twin demo pack could not be written"
  ln "$PROBE_BIN" "$WORK/twin/qor_e2e_probe" 2>/dev/null || cp "$PROBE_BIN" "$WORK/twin/qor_e2e_probe" || fail "cannot copy the probe"
}

start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp -noreset >"$WORK/xvfb.out" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  display_ready() { [ -s "$WORK/display" ]; }
  wait_for 20 display_ready || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  export SDL_VIDEODRIVER=x11 LP_NUM_THREADS=0 ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0
  # The single-instance lock of this run stays apart from any other copy on the machine.
  export XDG_RUNTIME_DIR="$WORK"
}

log_has() { compgen -G "$WORK/Logs/*.log" >/dev/null && grep -q -- "$1" "$WORK"/Logs/*.log; }
count_log() { cat "$WORK"/Logs/*.log 2>/dev/null | grep -c -- "$1"; }
find_window() {
  WID=$(xdotool search --name "^Qor Vantor - " 2>/dev/null | head -n1)
  [ -n "$WID" ]
}
game_alive() { kill -0 "$GAME_PID" 2>/dev/null; }
ended() { ! game_alive; }

# Starts the program and waits for its window: WID, its geometry and the menu panel's place in it.
start_game() {
  "$WORK/qor_vantor" >"$WORK/game.out" 2>&1 &
  GAME_PID=$!
  wait_for 120 find_window || fail "the game window did not appear"
  wait_for 120 log_has "Panel Width/Height" || fail "the game application did not start"
  # The window is mapped and drawn once its size is the windowed client area.
  read -r WIN_X WIN_Y WIN_W WIN_H < <(xwininfo -id "$WID" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  echo "window $WID at $WIN_X,$WIN_Y size ${WIN_W}x${WIN_H}"
  [ "$WIN_W" -ge 1024 ] && [ "$WIN_H" -ge 576 ] || fail "the window is smaller than 1024 x 576"
  PANEL_W=$((WIN_W < DESIGN_W ? WIN_W : DESIGN_W)) PANEL_H=$((WIN_H < DESIGN_H ? WIN_H : DESIGN_H))
  PANEL_X=$(((WIN_W - PANEL_W) / 2)) PANEL_Y=$(((WIN_H - PANEL_H) / 2))
}

# The desktop's close; during a game the program asks first, and Return answers Yes. The program
# must then end with code 0, a clean log and its settings written.
close_game() {
  "$XCLOSE_BIN" "$WID" || fail "the close request could not be sent"
  find_box() {
    BOX=$(xwininfo -root -tree | awk '/"Warning"/{print $1; exit}')
    [ -n "$BOX" ]
  }
  wait_for 30 find_box || fail "no exit confirmation appeared"
  sleep 0.3
  import -window root "$OUT/confirmation.png" 2>/dev/null
  xdotool windowfocus "$BOX"
  xdotool key Return
  wait_for 60 ended || fail "the program did not end after the close request"
  wait "$GAME_PID"
  local code=$?
  GAME_PID=""
  cp "$WORK"/Logs/*.log "$OUT/" 2>/dev/null
  [ $code -eq 0 ] || fail "exit code $code"
  [ -f "$WORK/Qor_Vantor_Settings.ini" ] || fail "the settings file was not written"
  if grep -inE "exception|assertion failed|error" "$WORK"/Logs/*.log; then fail "the log shows an error"; fi
  log_has "Qor Vantor closed" || fail "the log does not show the clean end"
}

colours() { identify -format '%k' "$1" 2>/dev/null || echo 0; }
shot() {
  import -window "$WID" "$OUT/$1.png" 2>/dev/null || import -window root "$OUT/$1.png" || fail "no screenshot $1"
  echo "screenshot $OUT/$1.png: $(colours "$OUT/$1.png") colours"
}
# A click at a point of the 1024 x 768 design area.
click_design() {
  xdotool mousemove --window "$WID" $((PANEL_X + $1)) $((PANEL_Y + $2))
  sleep 0.1
  xdotool click --window "$WID" 1
}
drawn_with_colours() {
  import -window "$WID" "$WORK/probe.png" 2>/dev/null && [ "$(colours "$WORK/probe.png")" -ge "$1" ]
}
sleep_frames() { sleep 0.5; }

# The probe plays a stage through first in its twin folder and prints where each of its clicks
# went; the test clicks there ($CLICKS). Beside the program it reads the program's saves.
probe() { (cd "$WORK/twin" && SDL_VIDEODRIVER=offscreen "$WORK/twin/qor_e2e_probe" "$@"); }
probe_save() { (cd "$WORK" && SDL_VIDEODRIVER=offscreen "$WORK/qor_e2e_probe" save "$@"); }
at() { awk -v n="$1" '$1 == n {print $2, $3; exit}' "$CLICKS"; }
click_at() {
  xdotool mousemove --window "$WID" $1 $2
  sleep 0.2
  xdotool click --window "$WID" 1
  sleep 0.4
}
click_named() { click_at $(at "$1"); }
