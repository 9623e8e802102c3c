#!/usr/bin/env bash
# Multiplayer in the real program: it hosts a game from the server list page's host pop-up, a
# headless player's program (the multi-process test's peer) joins its room over 127.0.0.1, the
# host chooses the demo map and a computer player in the lobby by clicks, chats, and starts; both
# play in lock-step until the joiner leaves, and the host plays on alone and closes.
# Usage: e2e_multiplayer.sh QOR_VANTOR QOR_DATA QOR_XCLOSE QOR_E2E_PROBE QOR_MP_PEER OUTPUT_DIR
set -u

GAME_BIN=$1 DATA_BIN=$2 XCLOSE_BIN=$3 PROBE_BIN=$4 PEER_BIN=$5 OUT=$6
source "$(dirname "$0")/e2e_common.sh"

# A port nobody listens on; the program's and the probe's local servers take one each.
free_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 9<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

e2e_prepare
PORT=$(free_port) || fail "no free port"
PROBE_PORT=$(free_port) || fail "no free port"
# The host pop-up shows the settings' server port and the nickname.
printf '[Multiplayer]\nName=Hoster\n[Server]\nServerPort=%s\n' "$PORT" >"$WORK/Qor_Vantor_Settings.ini"
start_xvfb

# The probe hosts the same lobby in its twin folder with a joiner of its own and tries each click.
start_game
xdotool windowfocus "$WID" 2>/dev/null
wait_for 60 drawn_with_colours 64 || { shot main_menu; fail "the main menu is not drawn"; }
probe lobby "$WIN_W" "$WIN_H" "$PROBE_PORT" >"$WORK/lobby.txt" 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; fail "the probe could not set up the lobby"; }
cat "$WORK/lobby.txt"
CLICKS="$WORK/lobby.txt"

click_named menu_multiplayer
sleep_frames
shot server_list
click_named host_button
sleep_frames
shot host_popup
click_named host_local
# The local server listens once the host's room is up.
listening() { (exec 9<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
wait_for 30 listening || { shot lobby_failed; fail "hosting started no local server on port $PORT"; }
sleep 1
shot lobby_host

# The joiner: a separate player's program that joins room 0, says hello, gets ready once a map is
# chosen, plays, writes a digest of its world at tick 100 and leaves through the game's quit at 250.
mkdir -p "$WORK/Joiner"
"$PEER_BIN" --dir "$WORK/Joiner" --port "$PORT" --nick Joiner --report "$WORK/Joiner.report" \
  --chat "Hello from the joiner" --digests 100 --leave-at 250 >"$WORK/joiner.out" 2>&1 &
HELPER_PIDS+=($!)
JOINER_PID=$!
report_has() { [ -f "$WORK/Joiner.report" ] && grep -q -- "$1" "$WORK/Joiner.report"; }
wait_for 60 report_has "^lobby joiner" || fail "the joiner did not reach the host's lobby"
sleep 1

# The map list fills from a background scan: the list is opened and the row clicked until the
# joiner has the map; it then gets ready.
choose_map() {
  click_named map_list
  click_named map_row
  sleep 1
  report_has "^map Highlands"
}
wait_for 60 choose_map || { shot lobby_map_failed; fail "the lobby's map list did not choose the demo map"; }
wait_for 30 report_has "^ready" || { shot lobby_ready_failed; fail "the joiner did not get ready"; }
click_named slot_type
click_named slot_computer
click_named chat_edit
xdotool type --window "$WID" --delay 50 "Hello from the host"
xdotool key --window "$WID" Return
wait_for 30 report_has "^text .*Hello from the host" || { shot lobby_chat_failed; fail "the host's chat line did not reach the joiner"; }
sleep 0.5
shot lobby_ready

STARTS=$(count_log "GameStart")
started() { [ "$(count_log "GameStart")" -gt "$STARTS" ]; }
start_game_click() { click_named start; sleep 0.5; started; }
wait_for 30 start_game_click || { shot lobby_start_failed; fail "Start in the lobby did not start the game"; }
wait_for 120 report_has "^loaded" || { shot mp_load_failed; fail "the joiner did not load the game"; }
wait_for 180 report_has "^digest 100 " || { shot mp_play_failed; fail "the game did not run in lock-step to tick 100"; }
shot mp_gameplay
wait_for 180 report_has "^done" || { shot mp_leave_failed; fail "the joiner did not get to tick 250 and leave"; }
wait "$JOINER_PID" 2>/dev/null
CODE=$?
[ $CODE -eq 0 ] || fail "the joiner ended with code $CODE"
# The host plays on alone: its game neither waits nor ends.
sleep 3
game_alive || fail "the host's program ended when the joiner left"
log_has "Gameplay ended" && fail "the host's game ended when the joiner left"
shot mp_after_leave

close_game
echo "PASS: the program hosted a game from the host pop-up, a separate player's program joined it, the lobby's map list, slot type list, chat and Start worked by clicks, both played in lock-step to tick 250, the joiner left and the host played on and closed cleanly (screenshots in $OUT)"
