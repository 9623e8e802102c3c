#!/usr/bin/env bash
# Every page of the real program as a player sees it: the main menu's pages and the server list's
# pop-ups, the demo mission's pages and panels, a tutorial's message, and the map editor's tabs,
# each kept as a screenshot. The probe walks the same pages headless at the window's size and prints the walk.
# Usage: e2e_tour.sh QOR_VANTOR QOR_DATA QOR_XCLOSE QOR_E2E_PROBE OUTPUT_DIR
set -u

GAME_BIN=$1 DATA_BIN=$2 XCLOSE_BIN=$3 PROBE_BIN=$4 OUT=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_prepare
start_xvfb
start_game
xdotool windowfocus "$WID" 2>/dev/null
wait_for 60 drawn_with_colours 64 || { shot main_menu; fail "the main menu is not drawn (blank or few colours)"; }

probe tour "$WIN_W" "$WIN_H" >"$WORK/tour.txt" 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; fail "the probe could not walk the pages"; }

games() { count_log "Gameplay recording initialized"; }
editors() { count_log "Game creation is done"; }
ends() { count_log "Gameplay ended"; }
GAMES=$(games) EDITORS=$(editors) ENDS=$(ends) SHOTS=0
while read -r what name a b c d; do
  case "$what" in
    click) click_at "$a" "$b" ;;
    key) xdotool key --window "$WID" "$a"; sleep 0.4 ;;
    shot) sleep 0.3; shot "$name"; SHOTS=$((SHOTS + 1)) ;;
    start_map)
      # The map scan fills the list in the background: the row and Start until the game loads.
      start_map() { click_at "$name" "$a"; click_at "$b" "$c"; [ "$(games)" -gt "$GAMES" ]; }
      wait_for 120 start_map || { shot tour_failed; fail "the single map page did not start the demo mission"; }
      ;;
    wait_game)
      wait_for 120 eval '[ "$(games)" -gt "$GAMES" ]' || { shot tour_failed; fail "the game did not start"; }
      GAMES=$(games); sleep 1
      ;;
    wait_editor)
      wait_for 120 eval '[ "$(editors)" -gt "$EDITORS" ]' || { shot tour_failed; fail "the map editor did not start"; }
      EDITORS=$(editors); sleep 1
      ;;
    wait_menu)
      wait_for 60 eval '[ "$(ends)" -gt "$ENDS" ]' || { shot tour_failed; fail "the game or the editor did not end"; }
      ENDS=$(ends); sleep_frames
      ;;
    *) fail "the probe printed an unknown step: $what" ;;
  esac
  game_alive || fail "the program ended during the walk (at $what $name)"
done <"$WORK/tour.txt"

# In the main menu the desktop's close ends the program at once, cleanly.
"$XCLOSE_BIN" "$WID" || fail "the close request could not be sent"
wait_for 60 ended || fail "the program did not end after the close request"
wait "$GAME_PID"
CODE=$?
GAME_PID=""
[ $CODE -eq 0 ] || fail "exit code $CODE"
if grep -inE "exception|assertion failed|error" "$WORK"/Logs/*.log; then fail "the log shows an error"; fi
echo "PASS: $SHOTS screenshots of the program's pages in $OUT"
