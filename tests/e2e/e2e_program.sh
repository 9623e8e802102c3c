#!/usr/bin/env bash
# The real program as a player uses it: a demo pack in a temporary folder, the program under
# Xvfb, clicks by xdotool at places computed from the menu's layout, screenshots kept as output.
# Usage: e2e_program.sh QOR_VANTOR QOR_DATA QOR_XCLOSE QOR_E2E_PROBE OUTPUT_DIR
set -u

GAME_BIN=$1 DATA_BIN=$2 XCLOSE_BIN=$3 PROBE_BIN=$4 OUT=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_prepare
start_xvfb
start_game

# The window's debug tools (F11) are drawn with the toolkit over the render area.
xdotool windowfocus "$WID" 2>/dev/null
xdotool key --window "$WID" F11
wait_for 30 drawn_with_colours 16 || { shot debug_tools; fail "the debug tools are not drawn after F11"; }
shot debug_tools

xdotool key --window "$WID" F11
wait_for 60 drawn_with_colours 64 || { shot main_menu; fail "the main menu is not drawn (blank or few colours)"; }
shot main_menu

# The map editor: from the main menu's map editor page a 32 x 32 map, three tiles painted, a
# store, saved from the editor's menu; back in the main menu the single map page lists it, and
# it plays (a map without goals is won at once) and returns to the main page.
MAP_NAME=E2EMap
probe editor "$WIN_W" "$WIN_H" "$MAP_NAME" >"$WORK/editor.txt" 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; fail "the probe could not make a map in the editor"; }
cat "$WORK/editor.txt"
CLICKS="$WORK/editor.txt"
CREATED=$(count_log "Game creation is done")
click_named menu_map_editor
click_named size_x_32
click_named size_y_32
shot map_editor_page
click_named create
created() { [ "$(count_log "Game creation is done")" -gt "$CREATED" ]; }
wait_for 120 created || { shot editor_failed; fail "Create on the map editor page did not start the editor"; }
sleep 1
click_named terrain_tab
click_named tiles_page
click_named tile_button
# The editor paints between frames while the button is held.
while read -r _ x y; do
  xdotool mousemove --window "$WID" "$x" "$y"; sleep 0.2
  xdotool mousedown --window "$WID" 1; sleep 0.4
  xdotool mouseup --window "$WID" 1; sleep 0.2
done < <(grep '^paint_tile ' "$CLICKS")
click_named village_tab
click_named buildings_page
click_named store_button
click_named store_tile
shot map_editor
click_named editor_menu_tab
click_named editor_menu_save
click_named editor_save_name
for _ in $(seq "$(awk '$1 == "offered_name_length" {print $2}' "$CLICKS")"); do xdotool key --window "$WID" BackSpace; done
xdotool type --window "$WID" --delay 50 "$MAP_NAME"
sleep 0.3
shot map_editor_save
click_named editor_save_button
map_saved() { [ -f "$WORK/Maps/$MAP_NAME/$MAP_NAME.dat" ] && [ -f "$WORK/Maps/$MAP_NAME/$MAP_NAME.map" ]; }
wait_for 30 map_saved || { shot editor_save_failed; fail "the editor's menu did not save the map"; }
# The saved map holds the painted tiles and the store.
TILES=$(awk '$1 == "painted" {printf "%s %s ", $2, $3}' "$CLICKS")
(cd "$WORK" && SDL_VIDEODRIVER=offscreen "$WORK/qor_e2e_probe" map "$MAP_NAME" $TILES) >"$WORK/map.txt" 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; fail "the saved map does not start"; }
[ "$(awk '$1 == "painted" {print "tile", $2, $3, $4}' "$CLICKS")" = "$(grep '^tile ' "$WORK/map.txt")" ] || { cat "$WORK/map.txt"; fail "the saved map lacks the painted tiles"; }
grep -qx "houses 1" "$WORK/map.txt" || { cat "$WORK/map.txt"; fail "the saved map lacks the store"; }
click_named editor_menu_quit
click_named editor_quit_yes
wait_for 60 log_has "Gameplay ended - gr_MapEdEnd" || { shot editor_quit_failed; fail "the editor's quit did not end the editor"; }
sleep_frames
click_named menu_single_player
click_named single_map
# The map scan fills the list in the background: until the row exists a click selects nothing and
# Start stays idle, so the pair is repeated until the game starts.
STARTS=$(count_log "GameStart")
started() { [ "$(count_log "GameStart")" -gt "$STARTS" ]; }
start_new_map() {
  click_named map_row
  [ -f "$OUT/single_map_new.png" ] || shot single_map_new
  click_named map_start
  started
}
wait_for 60 start_new_map || { shot new_map_failed; fail "the single map page did not start the new map"; }
sleep 2
shot new_map_won
click_named won_quit
wait_for 60 log_has "Gameplay ended - gr_Win" || { shot new_map_failed; fail "the new map was not won at once, or its result panel did not quit"; }
sleep_frames
click_named results_back
click_named single_player_back

# Main page: single player (button panel at (337, 340), first button 350 x 30).
click_design $((337 + 175)) $((340 + 15)); sleep_frames
# Single-player page: single map (the button at top 160 of the same panel).
click_design $((337 + 175)) $((340 + 160 + 15)); sleep_frames
# Single map page: the list is sorted by title; the rows are 40 high under a 40 high heading.
ROW=$(ls "$WORK/Maps" | sort -f | grep -n -x "Highlands" | cut -d: -f1)
[ -n "$ROW" ] || fail "the demo pack has no building mission Highlands"
ROW=$((ROW - 1))
[ $ROW -lt 12 ] || fail "the demo building mission is not in the first twelve rows"
# The map scan fills the list in the background: until the row exists a click selects nothing and
# Start stays idle, so the pair is repeated until the game starts loading.
STARTS=$(count_log "GameStart") RECORDINGS=$(count_log "Gameplay recording initialized")
start_mission() {
  click_design $((524 + 220)) $((135 + 40 + 40 * ROW + 20)); sleep_frames
  [ -f "$OUT/single_map.png" ] || shot single_map
  # Start, at (270, 625) 220 x 30.
  click_design $((270 + 110)) $((625 + 15)); sleep_frames
  started
}
wait_for 60 start_mission || { shot start_failed; fail "Start on the single map page did not start the mission"; }
recording() { [ "$(count_log "Gameplay recording initialized")" -gt "$RECORDINGS" ]; }
wait_for 180 recording || { shot start_failed; fail "the game did not start"; }
sleep 1
shot gameplay

# The gameplay screen fills the window. The probe runs the same screen headless at the window's
# size beside the same pack: it finds a site for the cheapest house with a short road to the
# town's roads, tries the clicks, builds the house, and prints where to click.
probe plan "$WIN_W" "$WIN_H" >"$WORK/plan.txt" 2>"$WORK/probe.err" || { cat "$WORK/probe.err"; fail "the probe found no clicks"; }
cat "$WORK/plan.txt"
CLICKS="$WORK/plan.txt"
read -r _ HOUSE_KIND HOUSE_X HOUSE_Y < <(grep '^house ' "$WORK/plan.txt")
HOUSE_LINE="house $HOUSE_KIND $HOUSE_X $HOUSE_Y"

click_named build_tab
click_named house_button
click_named house_tile
while read -r _ x y; do click_at "$x" "$y"; done < <(grep '^road_tile ' "$WORK/plan.txt")
shot house_planned
click_named return_button
# The militia: the minimap brings it into view, a click selects it, a right click sends it off.
read -r _ WALK_X WALK_Y < <(grep '^walk_to ' "$WORK/plan.txt")
click_named minimap
click_named warrior
shot militia_selected
xdotool mousemove --window "$WID" $(at walk_tile)
sleep 0.2
xdotool click --window "$WID" 3
sleep 0.4
# The fastest speed, while the town builds the house.
xdotool key --window "$WID" F8

SAVE="$WORK/Saves/Highlands.sav"
# The game menu's save page; its name is the game's, and a save of that name needs the overwrite box.
save_game() {
  local before=0
  [ -f "$SAVE" ] && before=$(stat -c %Y.%s "$SAVE")
  click_named menu_tab
  click_named menu_save
  sleep 0.5
  [ -f "$SAVE" ] && click_named save_overwrite
  click_named save_button
  saved() { [ -f "$SAVE" ] && [ "$(stat -c %Y.%s "$SAVE")" != "$before" ]; }
  wait_for 30 saved
}
house_built() {
  sleep 2
  save_game || return 1
  probe_save Highlands >"$WORK/save.txt" 2>"$WORK/probe.err" || return 1
  grep -qx "$HOUSE_LINE built" "$WORK/save.txt" && grep -q "^commander $WALK_X $WALK_Y " "$WORK/save.txt"
}
wait_for 360 house_built || { shot house_not_built; cat "$WORK/save.txt" "$WORK/probe.err" 2>/dev/null; fail "the planned house was not built or the militia did not arrive (or nothing was saved)"; }
SAVED_TICK=$(awk '$1 == "tick" {print $2}' "$WORK/save.txt")
echo "the house stands and the militia stands at $WALK_X,$WALK_Y in the save at tick $SAVED_TICK"
shot house_built

# The built house: the minimap brings it back, a click opens its panel, its switch stops deliveries.
click_named minimap_house
click_named house_select
shot house_panel
click_named house_delivery
shot house_delivery_off
delivery_off() {
  sleep 1
  save_game || return 1
  probe_save Highlands >"$WORK/save.txt" 2>"$WORK/probe.err" || return 1
  grep -qx "delivery $HOUSE_KIND $HOUSE_X $HOUSE_Y off" "$WORK/save.txt"
}
wait_for 60 delivery_off || { cat "$WORK/save.txt"; fail "the house panel's delivery switch did not stop deliveries"; }
SAVED_TICK=$(awk '$1 == "tick" {print $2}' "$WORK/save.txt")
echo "deliveries to the house are off in the save at tick $SAVED_TICK"

# The game menu's load page lists the saves by file name, autosaves among them. Back at normal
# speed no autosave joins the list between reading the folder and the click on the row.
xdotool key --window "$WID" F5
sleep 1
LOADS=$(grep -c "Loading game \.\.\. done" "$WORK"/Logs/*.log)
LOAD_ROW=$(ls "$WORK/Saves" | sed -n 's/\.sav$//p' | LC_ALL=C sort -f | grep -n -x "Highlands" | cut -d: -f1)
[ -n "$LOAD_ROW" ] || fail "the save is not in the saves folder"
read -r LOAD_X LOAD_Y < <(at load_first_row)
LOAD_Y=$((LOAD_Y + (LOAD_ROW - 1) * $(awk '$1 == "load_row_height" {print $2}' "$CLICKS")))
click_named menu_tab
click_named menu_load
sleep 0.5
click_at "$LOAD_X" "$LOAD_Y"
click_named load_button
loaded() { [ "$(grep -c "Loading game \.\.\. done" "$WORK"/Logs/*.log)" -gt "$LOADS" ]; }
wait_for 120 loaded || { shot load_failed; fail "the save was not loaded from the game menu"; }
sleep 3
xdotool key --window "$WID" F8
goes_on() {
  sleep 1
  save_game || return 1
  probe_save Highlands >"$WORK/save.txt" 2>"$WORK/probe.err" || return 1
  [ "$(awk '$1 == "tick" {print $2}' "$WORK/save.txt")" -gt "$SAVED_TICK" ]
}
wait_for 180 goes_on || { shot after_load; cat "$WORK/save.txt"; fail "the loaded game does not go on"; }
grep -qx "$HOUSE_LINE built" "$WORK/save.txt" || { cat "$WORK/save.txt"; fail "the house is gone after the load"; }
grep -qx "delivery $HOUSE_KIND $HOUSE_X $HOUSE_Y off" "$WORK/save.txt" || fail "the house takes deliveries again after the load"
echo "after the load the game went on to tick $(awk '$1 == "tick" {print $2}' "$WORK/save.txt") with the house"
shot after_load

close_game

# SIGTERM from the desktop's session in the main menu: SDL turns it into a quit, asked nothing.
rm -f "$WORK"/Logs/*.log
start_game
kill -TERM "$GAME_PID"
wait_for 60 ended || fail "the program did not end on SIGTERM"
wait "$GAME_PID"
CODE=$?
GAME_PID=""
[ $CODE -eq 0 ] || fail "exit code $CODE after SIGTERM"
log_has "Qor Vantor closed" || fail "the log does not show the clean end after SIGTERM"
echo "PASS: the program made a map in the map editor and played it, started the demo mission, built a house planned by clicks, sent the militia off, stopped deliveries to the house in its panel, saved and loaded it from the game menu, and closed cleanly on a close request and on SIGTERM (screenshots in $OUT)"
