#!/usr/bin/env bash
# Drives the real SDL window under Xvfb with xdotool and checks what reaches the program and what it shows.
# Every wait is for a condition, with a deadline; a check that something did not happen comes after a sign
# that the program had its chance to act (a later key it reported, the box drawn after a later press, the next
# scene drawn).
# Usage (under xvfb-run, screen 1280x1024x24; window_fit and away_still 1280x960x24): window_test.sh CASE PROBE
# SHOT_DIR [GAME [EDITOR]]
set -uo pipefail

case_name=$1
probe=$2
shot_dir=$3
game=${4:-}
editor=${5:-}
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=../support/window.sh
. "$here/../support/window.sh"
mkdir -p "$shot_dir"
work=$(mktemp -d)
# Also keeps the player's settings of these runs in the test's own folder.
private_runtime_dir "$work"
settings="$XDG_CONFIG_HOME/nubera-shooter/settings.ini"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The probe's and the message box's colours (rrggbb).
red_bar=ff0000
error_mark=d23c3c
information_mark=2f86d6
panel=1c2333
ok_button=3d64be # drawn only while the button is up
input_field=0c0c0c

# start_probe NAME ARGS...: runs the probe in the background, output in $work/NAME.out/.err, pid in $probe_pid.
start_probe() {
  local name=$1
  shift
  (cd "$work" && exec "$probe" "$@") >"$work/$name.out" 2>"$work/$name.err" &
  probe_pid=$!
  pids+=("$probe_pid")
  if ! wait_for_line "$work/$name.out" '^ready$' 15; then
    fail "$name never drew its first frame; stderr: $(cat "$work/$name.err")"
    return 1
  fi
  find_window "$probe_pid" 10 || {
    fail "$name has no visible window"
    return 1
  }
}

# finish_probe NAME: Escape must end it with exit code 0, seen by the probe as scan code 1.
finish_probe() {
  end_with_escape "$1" "$probe_pid" "$work/$1.err"
  grep -q '^key 1$' "$work/$1.out" || fail "$1 did not report Escape as scan code 1"
}

# start_game: runs the game in the work folder in the background, pid in $game_pid; true once it shows a
# window (then focused, its id in $window).
start_game() {
  (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
  pids+=("$game_pid")
  find_window "$game_pid" 15 || {
    fail "the game opened no window; stderr: $(cat "$work/game.err")"
    return 1
  }
}

# read_icon WINDOW: the window's icon property into the array $icon: width, height, then the ARGB pixels
# row by row, as decimal numbers.
read_icon() {
  mapfile -t icon < <(xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n')
}
has_icon() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL)'; }

# reported_after NAME KEY CODE: presses KEY (not pressed before in this case) and waits until the probe reports
# CODE, or has ended: either way it has read the keyboard since everything sent before.
reported_after() {
  xdotool key "$2"
  wait_for_line "$work/$1.out" "^(key $3|frames .*)\$" 5
}

# ok_button_centre SHOT: the window pixel "x y" in the middle of the box's OK button, from a screenshot.
ok_button_centre() {
  window_part "$1" "$work/button.png"
  convert "$work/button.png" -fill black +opaque "#$ok_button" -fill white -opaque "#$ok_button" -format '%@' info: |
    sed -E 's/([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)/\1 \2 \3 \4/' | awk '{ print int($3 + $1 / 2), int($4 + $2 / 2) }'
}

# box_caught_up X Y: presses the box's OK button at window pixel (X, Y) and waits until the box draws it down,
# then moves off, releases (which leaves the box open) and waits until the box draws it up. The box takes its
# events in order, so it has then taken every key sent before. False when it did not draw so in time.
box_caught_up() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) mousedown 1
  if ! shoot_until 5 "$work/poll.png" lacks_colour "$work/poll.png" "$ok_button"; then
    xdotool mouseup 1
    return 1
  fi
  xdotool mousemove $((win_x + 4)) $((win_y + 4)) mouseup 1
  shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$ok_button"
}

# input_shows_text_to X SHOT: true when the line input's field shows text or caret at picture column X or right of
# it (field at picture (110, 305), window at 2x).
input_shows_text_to() {
  convert "$2" -crop "$((2 * (300 - $1)))x32+$((win_x + 2 * $1))+$((win_y + 2 * 305))" +repage \
    -fill black -opaque "#$input_field" -format '%[fx:mean>0]' info: | grep -q 1
}

# has_panel SHOT: true when a message box's panel shows anywhere on the screen (the game's window may still be
# taking its size).
has_panel() { convert "$1" -fill black +opaque "#$panel" -format '%[fx:mean>0]' info: | grep -q 1; }
lacks_panel() { ! has_panel "$1"; }

# wait_for_panel WHAT: waits (up to 15 s) until a message box shows; start-up may be slow on a busy machine.
wait_for_panel() {
  shoot_until 15 "$work/poll.png" has_panel "$work/poll.png" || {
    fail "$1: no message box appeared"
    return 1
  }
}

# wait_panel_gone WHAT: waits (up to 5 s) until no message box shows; the last screenshot is $work/poll.png.
wait_panel_gone() {
  shoot_until 5 "$work/poll.png" lacks_panel "$work/poll.png" || {
    fail "$1: the message box stayed open"
    return 1
  }
}

# scene_at SHOT: the colours at picture points (10, 400) and (630, 20) of the window: they tell the title, the
# stage select and a stage apart.
scene_at() {
  local s=$((win_w / 640))
  echo "$(pixel "$1" $((win_x + s * 10 + s / 2)) $((win_y + s * 400 + s / 2)))" \
    "$(pixel "$1" $((win_x + s * 630 + s / 2)) $((win_y + s * 20 + s / 2)))"
}

# next_scene FROM: takes screenshots (up to 10 s) until the scene points differ from FROM and hold between two
# screenshots, so the picture is no longer fading from one scene to the next; the points then in $scene.
next_scene() {
  scene_from=$1
  scene=
  read_geometry
  wait_until 10 scene_held
}
scene_held() {
  local now
  screenshot "$work/scene.png"
  now=$(scene_at "$work/scene.png")
  [ "$now" != "$scene_from" ] && [ "$now" = "$scene" ] && return 0
  scene=$now
  return 1
}

# window_drawn SHOT: reads the window's geometry; true when its part of the screenshot is a drawn picture.
window_drawn() {
  read_geometry
  window_part "$1" "$work/drawn-part.png"
  [ "$(convert "$work/drawn-part.png" -format %k info:)" -gt 16 ]
}

# start_program NAME PROGRAM [ARGS...]: starts the game or the editor in $work/folder (made once, with the assets
# and a save file, so no message box comes first); its window in $window, pid in $program_pid. True once the
# window shows a drawn picture: the start-up, window size included, is over.
start_program() {
  local name=$1 program=$2
  shift 2
  if [ ! -d "$work/folder" ]; then
    mkdir -p "$work/folder/エディタデータ"
    ln -s "$(dirname "$game")/../run/イメージパック" "$work/folder/イメージパック"
    printf '\x0a\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0' >"$work/folder/セーブデータ.pack"
  fi
  (cd "$work/folder" && exec "$program" "$@") >"$work/$name.out" 2>"$work/$name.err" &
  program_pid=$!
  pids+=("$program_pid")
  if ! find_window "$program_pid" 15; then
    fail "$name opened no window; stderr: $(cat "$work/$name.err")"
    return 1
  fi
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  shoot_until 10 "$work/poll.png" window_drawn "$work/poll.png" || {
    fail "$name drew no picture; stderr: $(cat "$work/$name.err")"
    return 1
  }
}

# stop_program NAME: Escape must end it with exit code 0.
stop_program() { end_with_escape "$1" "$program_pid" "$work/$1.err"; }

# setting KEY: its value in the settings file, or "none".
setting() {
  local v
  v=$(sed -n "s/^$1=//p" "$settings" 2>/dev/null)
  echo "${v:-none}"
}
setting_is() { [ "$(setting "$1")" = "$2" ]; }

# press_for KEY SETTING VALUE: presses KEY; true once the settings file holds VALUE for SETTING (within 5 s).
press_for() {
  xdotool key "$1"
  wait_until 5 setting_is "$2" "$3"
}

# cpu_ticks PID: user + system clock ticks the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# standing_still PID: true when the process uses no clock tick in 0.3 s.
standing_still() {
  local before
  before=$(cpu_ticks "$1")
  sleep 0.3
  [ "$(cpu_ticks "$1")" = "$before" ]
}

# picture_problems SHOT: a line for every way the screenshot fails to show the probe's test picture as the window
# at $win_x,$win_y ($win_w x $win_h) must: whole-number scale, centred, every visible sample point right.
picture_problems() {
  local shot=$1 scale=1 ox oy seen=0 px py want sx sy got point
  while [ "$scale" -lt 64 ] && [ $((640 * (scale + 1))) -le "$win_w" ] && [ $((480 * (scale + 1))) -le "$win_h" ]; do
    scale=$((scale + 1))
  done
  ox=$(((win_w - 640 * scale) / 2))
  oy=$(((win_h - 480 * scale) / 2))
  # Picture points and their colours: bars along the top, the background, the box at (300, 300).
  for point in "40 60 ff0000" "200 100 0000ff" "600 20 808080" "320 320 f08020" "200 200 203040" \
    "460 340 203040" "170 130 203040" "20 460 203040" "630 470 203040" "620 250 203040"; do
    read -r px py want <<<"$point"
    sx=$((win_x + ox + px * scale + scale / 2))
    sy=$((win_y + oy + py * scale + scale / 2))
    if [ "$sx" -lt 0 ] || [ "$sy" -lt 0 ] || [ "$sx" -ge "$screen_w" ] || [ "$sy" -ge "$screen_h" ] ||
      [ "$sx" -lt "$win_x" ] || [ "$sy" -lt "$win_y" ] || [ "$sx" -ge $((win_x + win_w)) ] ||
      [ "$sy" -ge $((win_y + win_h)) ]; then
      continue
    fi
    seen=$((seen + 1))
    got=$(pixel "$shot" "$sx" "$sy")
    [ "$got" = "$want" ] || echo "picture ($px, $py) at screen ($sx, $sy) shows #$got, want #$want"
  done
  [ "$seen" -ge 4 ] || echo "only $seen sample points on the screen"
}
picture_right() { [ -z "$(picture_problems "$1")" ]; }

# check_picture SHOT WHAT: the window must come to show the probe's test picture (within 5 s).
check_picture() {
  local shot=$1 what=$2 line
  shoot_until 5 "$shot" picture_right "$shot" && return 0
  while IFS= read -r line; do
    fail "$what: $line"
  done < <(picture_problems "$shot")
}

absolute_size_is() {
  absolute_geometry
  [ "$win_w" -eq "$1" ] && [ "$win_h" -eq "$2" ]
}
wider_than() {
  absolute_geometry
  [ "$win_w" -gt "$1" ]
}

# fit_view: where the picture lies in the window ($win_*) when it fills it: the largest 4:3 size, one side the
# window's own, centred. Sets view_x, view_y (screen pixels), view_w, view_h.
fit_view() {
  if [ $((win_w * 3)) -ge $((win_h * 4)) ]; then
    view_h=$win_h
    view_w=$(((win_h * 4 + 1) / 3))
    [ "$view_w" -gt "$win_w" ] && view_w=$win_w
  else
    view_w=$win_w
    view_h=$(((win_w * 3 + 2) / 4))
    [ "$view_h" -gt "$win_h" ] && view_h=$win_h
  fi
  view_x=$((win_x + (win_w - view_w) / 2))
  view_y=$((win_y + (win_h - view_h) / 2))
}
# at_picture PX PY: the screen pixel at the centre of picture pixel (PX, PY) of the view; sets sx, sy.
at_picture() {
  sx=$((view_x + ((2 * $1 + 1) * view_w) / 1280))
  sy=$((view_y + ((2 * $2 + 1) * view_h) / 960))
}

# fill_problems SHOT: a line for every way the screenshot fails to show the probe's picture filling the window:
# its corners and edges the picture's, what lies beside it black, and its one-pixel stripes (rows 420..439, even
# columns white on the background #203040, grey 45: light from 150, halfway) as 640 runs of window columns, each
# as wide as the others within one pixel.
fill_problems() {
  local shot=$1 got mid runs
  got=$(pixel "$shot" "$view_x" "$view_y")
  [ "$got" = "$red_bar" ] || echo "the picture's top-left corner shows #$got, want #$red_bar"
  got=$(pixel "$shot" $((view_x + view_w - 1)) $((view_y + view_h - 1)))
  [ "$got" = 203040 ] || echo "the picture's bottom-right corner shows #$got, want #203040"
  mid=$((view_y + view_h / 2))
  if [ "$view_x" -gt "$win_x" ]; then
    got=$(pixel "$shot" $((view_x - 1)) "$mid")
    [ "$got" = 000000 ] || echo "left of the picture shows #$got, want black"
    got=$(pixel "$shot" $((view_x + view_w)) "$mid")
    [ "$got" = 000000 ] || echo "right of the picture shows #$got, want black"
  fi
  at_picture 0 430
  runs=$(convert "$shot" -crop "${view_w}x1+${view_x}+${sy}" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[()]' 'NR > 1 { light = ($2 + 0 >= 150); if (NR == 2 || light != last) { if (NR > 2) print n; n = 0 }
                           n++; last = light } END { print n }' |
    sort -n | awk 'NR == 1 { lo = $1 } { hi = $1; count++ } END { print count, lo, hi }')
  read -r count lo hi <<<"$runs"
  [ "$count" -eq 640 ] || echo "the stripes came out as $count runs of columns, want 640"
  [ $((hi - lo)) -le 1 ] || echo "stripe columns $lo to $hi window pixels wide: not even within one pixel"
}
# check_fill SHOT WHAT: the window must come to show the probe's picture filling it (within 5 s).
check_fill() {
  local shot=$1 what=$2 line
  fit_view
  shoot_until 5 "$shot" fills "$shot" && return 0
  while IFS= read -r line; do
    fail "$what: $line"
  done < <(fill_problems "$shot")
}
fills() { [ -z "$(fill_problems "$1")" ]; }

case "$case_name" in
  opens_and_draws)
    start_probe probe || exit 1
    # 1280x1024 screen: the largest whole scale that fits, at most 2, is 2.
    [ "$win_w" -eq 1280 ] && [ "$win_h" -eq 960 ] || fail "window is ${win_w}x${win_h}, want 1280x960 (2x)"
    shot="$shot_dir/window.png"
    # Drawn once the first bar shows (the window may be mapped before its first picture reaches the screen).
    first_bar_red() { [ "$(pixel "$shot" $((win_x + 80)) $((win_y + 120)))" = "$red_bar" ]; }
    shoot_until 5 "$shot" first_bar_red || fail "the test picture never showed"
    colours=$(convert "$shot" -format %k info:)
    [ "$colours" -gt 8 ] || fail "screenshot has only $colours colours: blank"
    # Colour bars 80 picture pixels wide along the top: red, green, blue, yellow at picture (40 + 80 i, 60).
    expected=("$red_bar" 00ff00 0000ff ffff00)
    for i in 0 1 2 3; do
      got=$(pixel "$shot" $((win_x + 2 * (40 + 80 * i))) $((win_y + 2 * 60)))
      [ "$got" = "${expected[$i]}" ] || fail "bar $i shows #$got, want #${expected[$i]}"
    done
    # The background box at picture (20, 460) and the picture's last pixel (639, 479), at 2x.
    got=$(pixel "$shot" $((win_x + 40)) $((win_y + 920)))
    [ "$got" = "203040" ] || fail "background shows #$got, want #203040"
    got=$(pixel "$shot" $((win_x + 1279)) $((win_y + 959)))
    [ "$got" = "203040" ] || fail "bottom-right pixel shows #$got, want #203040"
    finish_probe probe
    ;;

  message_box)
    start_probe probe --message || exit 1
    wait_for_line "$work/probe.out" '^message open$' 5 || fail "message box never opened"
    shot="$shot_dir/message_box.png"
    shoot_until 5 "$shot" shows_colour "$shot" "$ok_button" || fail "the message box never showed its OK button"
    grep -q 'message closed' "$work/probe.out" && fail "message box closed by itself"
    # The panel's body colour and the red error mark must show.
    shows_colour "$shot" "$error_mark" || fail "no error mark (#$error_mark) in the message box"
    shows_colour "$shot" "$panel" || fail "no panel (#$panel) in the message box"
    read -r bx by < <(ok_button_centre "$shot")
    # A key that is not Return or Space leaves it open; Return closes it when it comes back up, so the program
    # never sees it held.
    xdotool key z
    box_caught_up "$bx" "$by" || fail "the box did not draw its OK button pressed and released"
    grep -q 'message closed' "$work/probe.out" && fail "Z closed the message box"
    xdotool keydown Return
    box_caught_up "$bx" "$by" || fail "the box did not draw its OK button pressed and released"
    grep -q 'message closed' "$work/probe.out" && fail "the box closed while Return was still down"
    xdotool keyup Return
    wait_for_line "$work/probe.out" '^message closed$' 5 || fail "Return did not close the message box"
    # Z and Return were pressed and released inside the box: they must not reach the program.
    reported_after probe w 17 || fail "W after the box did not reach ReadKeyboard"
    grep -Eq '^key (44|28)$' "$work/probe.out" && fail "a key pressed in the message box leaked into ReadKeyboard"
    # The information box, closed by a click on OK (centre of the picture, below the text).
    xdotool key n
    info="$shot_dir/message_box_information.png"
    shows_information_box() { shows_colour "$info" "$information_mark" && shows_colour "$info" "$ok_button"; }
    shoot_until 5 "$info" shows_information_box || fail "the information box never showed"
    read -r bx by < <(ok_button_centre "$info")
    if [ -z "${bx:-}" ]; then
      fail "no OK button found in the information box"
    else
      xdotool mousemove $((win_x + bx)) $((win_y + by)) click 1
      wait_until 5 has_line "$work/probe.out" '^message closed$' &&
        [ "$(grep -c '^message closed$' "$work/probe.out")" -eq 2 ] || fail "a click on OK did not close the box"
    fi
    finish_probe probe
    ;;

  key_scan_codes)
    start_probe probe || exit 1
    # X key name, expected platform scan code.
    table=(
      "z 44" "x 45" "a 30" "q 16" "1 2" "0 11"
      "Return 28" "space 57" "BackSpace 14" "Tab 15" "Shift_L 42" "Shift_R 54" "Control_L 29" "Control_R 157"
      "Alt_L 56" "F1 59" "F2 60" "F3 61" "F10 68" "F12 88"
      "Up 200" "Left 203" "Right 205" "Down 208" "Home 199" "Prior 201" "End 207" "Next 209" "Insert 210"
      "Delete 211" "KP_Enter 156" "KP_Divide 181" "KP_7 71" "KP_0 82"
    )
    for row in "${table[@]}"; do
      set -- $row
      xdotool key "$1"
      wait_for_line "$work/probe.out" "^key $2\$" 3 || fail "$1 did not reach ReadKeyboard as $2"
    done
    # F11 is the window's full-screen shortcut: the program never sees it. Press it twice to come back.
    xdotool key F11
    xdotool key F11
    reported_after probe w 17 || fail "W after F11 did not reach ReadKeyboard"
    grep -q '^key 87$' "$work/probe.out" && fail "F11 reached the program"
    # Escape comes last: it ends the probe.
    finish_probe probe
    ;;

  click_maps)
    start_probe probe || exit 1
    # Window pixel -> picture pixel at 2x.
    table=("200 100 100 50" "0 0 0 0" "1279 959 639 479" "401 3 200 1" "640 480 320 240")
    for row in "${table[@]}"; do
      set -- $row
      xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1
      wait_for_line "$work/probe.out" "^click $3 $4\$" 3 || fail "click at window ($1, $2) did not read as ($3, $4)"
      # The next press must come after the probe has seen this one end.
      wait_for_line "$work/probe.out" "^release $3 $4\$" 3 || fail "the release at window ($1, $2) was not seen"
    done
    finish_probe probe
    ;;

  second_instance)
    start_probe first || exit 1
    (cd "$work" && exec "$probe") >"$work/second.out" 2>"$work/second.err"
    code=$?
    [ "$code" -eq 255 ] || fail "second instance ended with $code, want -1 (255)"
    [ "$(wc -l <"$work/second.err")" -eq 1 ] || fail "second instance wrote not one stderr line: $(cat "$work/second.err")"
    grep -q 'already running' "$work/second.err" || fail "second instance's line does not say why"
    if [ -n "$game" ]; then
      (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err"
      code=$?
      [ "$code" -eq 255 ] || fail "the game beside a running instance ended with $code, want -1 (255)"
      grep -q 'already running' "$work/game.err" || fail "the game's stderr line does not say why"
    fi
    finish_probe first
    # Once the first has ended, the lock is free again.
    start_probe third || exit 1
    finish_probe third
    ;;

  no_display)
    out=$(cd "$work" && DISPLAY=:987 WAYLAND_DISPLAY=wayland-987 timeout 20 "$probe" 2>&1 >/dev/null)
    code=$?
    [ "$code" -eq 255 ] || fail "without a display the probe ended with $code, want -1 (255)"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display: not one stderr line: $out"
    grep -q 'no display' <<<"$out" || fail "without a display the line does not say so: $out"
    ;;

  input_text)
    start_probe probe || exit 1
    xdotool key i
    wait_for_line "$work/probe.out" '^input open$' 5 || fail "line input never opened"
    # Keys sent before the input has opened belong to the frame before it: type once its field shows.
    shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$input_field" || fail "the input field never showed"
    # Typed through the window system's own key events. (Characters outside the keymap reach the program
    # through a remapped key that xdotool races to undo; they are tested in-process with SDL's own events.)
    xdotool type --delay 40 'stage1'
    xdotool key BackSpace
    xdotool type --delay 40 'ab'
    # "stageab" is 56 picture pixels wide: its last letter reaches column 110 + 50, where "stage1" did not.
    shot="$shot_dir/input_text.png"
    shoot_until 5 "$shot" input_shows_text_to 161 "$shot" || fail "the typed text never showed in full"
    xdotool key Return
    wait_for_line "$work/probe.out" '^input ' 5 || fail "Return did not end the line input"
    grep -q '^input 1 \[stageab\]$' "$work/probe.out" ||
      fail "line input gave: $(grep '^input ' "$work/probe.out")"
    # Escape cancels and leaves the text as it was.
    xdotool key i
    wait_for_line "$work/probe.out" '^input open$' 5
    shoot_until 5 "$work/poll.png" shows_colour "$work/poll.png" "$input_field" || fail "the input field never showed"
    xdotool type --delay 40 'xyz'
    xdotool key Escape
    wait_for_line "$work/probe.out" '^input 0 \[unchanged\]$' 5 || fail "Escape did not cancel the line input"
    # Escape may still be held when the loop resumes (then it ends the probe, as it would the game); the
    # letters typed before it were released inside the input and must not reach the program.
    reported_after probe w 17 || fail "neither W nor the end of the probe came after the input"
    grep -Eq '^key (45|21|44)$' "$work/probe.out" && fail "keys typed into the line input leaked into ReadKeyboard"
    finish_probe probe
    ;;

  game_starts)
    # The real game in a fresh working folder, without its assets: it must open its window, say what it
    # could not load, and end with 0 on Escape.
    if start_game; then
      shot="$shot_dir/game.png"
      shoot_until 15 "$shot" has_panel "$shot" || fail "the save box: no message box appeared"
      xdotool windowfocus "$window"
      # Two boxes at start: no save file yet, then the assets that could not be loaded. Each is closed with
      # Return; the game must go on.
      xdotool key Return
      missing_box="$shot_dir/game_missing_assets.png"
      second_box() { has_panel "$missing_box" && pictures_differ "$missing_box" "$shot"; }
      shoot_until 10 "$missing_box" second_box || fail "the box listing the missing assets did not follow the save box"
      kill -0 "$game_pid" 2>/dev/null || fail "the game ended after its start-up message box"
      xdotool key Return
      after="$shot_dir/game_after_message.png"
      shoot_until 5 "$after" lacks_panel "$after" || fail "a box is still open after two Returns"
      missing=$(grep -c 'cannot load イメージパック.*: missing$' "$work/game.err")
      [ "$missing" -eq 23 ] || fail "$missing stderr lines name a missing asset, want the game's 23"
      end_with_escape game "$game_pid" "$work/game.err"
    fi
    ;;

  window_icon)
    # The icon a program gives the platform reaches the window as it is: the probe's 8-pixel checkerboard.
    start_probe probe || exit 1
    read_icon "$window"
    [ "${icon[0]:-}" = 64 ] && [ "${icon[1]:-}" = 64 ] || fail "probe icon is ${icon[0]:-?}x${icon[1]:-?}, want 64x64"
    # Pixel (x, y) is value 2 + 64 y + x; 0xFFF0C020 where x / 8 + y / 8 is even, 0xFF2060E0 elsewhere.
    for xy in "0 0 4293967904" "8 0 4280312032" "8 8 4293967904" "63 0 4280312032" "0 63 4280312032" "63 63 4293967904"; do
      set -- $xy
      got=${icon[$((2 + 64 * $2 + $1))]:-none}
      [ "$got" = "$3" ] || fail "probe icon pixel ($1, $2) is $got, want $3"
    done
    finish_probe probe
    # The game hands over its own drawn icon: 64 x 64 and not a flat colour.
    if start_game; then
      # The window shows before the game's start-up has given it its icon: wait for the property.
      wait_until 5 has_icon "$window" || fail "the game's window never got an icon"
      read_icon "$window"
      [ "${icon[0]:-}" = 64 ] && [ "${icon[1]:-}" = 64 ] || fail "game icon is ${icon[0]:-?}x${icon[1]:-?}, want 64x64"
      colours=$(printf '%s\n' "${icon[@]:2}" | sort -u | wc -l)
      [ "$colours" -gt 100 ] || fail "game icon has only $colours colours"
    fi
    ;;

  settings)
    # What the player sets is written at once and read back at the next start.
    start_program game "$game" || exit 1
    # The game has drawn: it has read its settings and would have written any by now.
    [ -e "$settings" ] && fail "a settings file was written before the player changed anything"
    press_for minus volume 90 || fail "volume after one '-': $(setting volume), want 90"
    press_for minus volume 80 || fail "volume after two '-': $(setting volume), want 80"
    press_for m muted 1 || fail "muted after M: $(setting muted), want 1"
    [ "$(stat -c %a "$(dirname "$settings")")" = 700 ] || fail "the settings folder is not private"
    ls "$(dirname "$settings")" | grep -qv '^settings.ini$' && fail "stray files beside settings.ini"
    stop_program game
    # The editor reads the same settings: one more '-' gives 70, and M unmutes.
    start_program editor "$editor" || exit 1
    press_for KP_Subtract volume 70 || fail "the editor did not start from 80: volume $(setting volume)"
    press_for m muted 0 || fail "the editor's M: muted $(setting muted)"
    stop_program editor
    # A remembered scale that fits is used: the window of the last run was made 1x by the player.
    start_program game "$game" || exit 1
    [ "$win_w" -eq 1280 ] || fail "first window ${win_w}x${win_h}, want 2x on 1280x1024 without frames"
    xdotool windowsize --sync "$window" 640 480
    wait_until 5 setting_is scale 1 || fail "the player's 1x window was not remembered: scale $(setting scale)"
    stop_program game
    start_program game "$game" || exit 1
    [ "$win_w" -eq 640 ] && [ "$win_h" -eq 480 ] || fail "remembered 1x, the window opened ${win_w}x${win_h}"
    stop_program game
    # A line the programs cannot understand is said in one line on stderr and kept; every other line counts
    # (a byte order mark, a comment after a value), and the next change rewrites only its own line.
    printf '\xef\xbb\xbf# mine\nvolume=70 ; quiet please\nthis is not a setting\n' >"$settings"
    start_program game "$game" || exit 1
    [ "$(wc -l <"$work/game.err")" -eq 1 ] && grep -q 'not understood.*line 3' "$work/game.err" ||
      fail "a line not understood: stderr was: $(cat "$work/game.err")"
    press_for minus volume '60 ; quiet please' ||
      fail "the file's volume 70 did not count: volume $(setting volume)"
    grep -qx 'this is not a setting' "$settings" || fail "the line not understood was dropped: $(cat "$settings")"
    [ "$(head -c 3 "$settings" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the byte order mark was dropped"
    stop_program game
    ;;

  command_line)
    for program in "$game" "$editor"; do
      name=$(basename "$program")
      out=$("$program" --help 2>"$work/err")
      code=$?
      [ "$code" -eq 0 ] || fail "$name --help ended with $code"
      grep -q -- '--scale N' <<<"$out" && grep -q "Usage: $name" <<<"$out" || fail "$name --help: $out"
      [ -s "$work/err" ] && fail "$name --help wrote to stderr"
      [ "$("$program" --version)" = "$name 1.0.0" ] || fail "$name --version: $("$program" --version)"
      for bad in "--bogus" "--scale 0" "--scale 9" "--scale" "extra"; do
        # shellcheck disable=SC2086
        out=$("$program" $bad 2>"$work/err")
        code=$?
        [ "$code" -eq 2 ] || fail "$name $bad ended with $code, want 2"
        [ -z "$out" ] || fail "$name $bad wrote to stdout"
        grep -q "Usage: $name" "$work/err" || fail "$name $bad: no usage on stderr"
      done
    done
    # --scale and --mute hold for the run and are never written: a '-' writes only the volume.
    start_program game "$game" --scale 1 --mute --window || exit 1
    [ "$win_w" -eq 640 ] && [ "$win_h" -eq 480 ] || fail "--scale 1 opened ${win_w}x${win_h}"
    press_for minus volume 90
    [ "$(setting volume)" = 90 ] && [ "$(setting muted)" = 0 ] && [ "$(setting scale)" = 0 ] ||
      fail "start options reached the settings: $(cat "$settings")"
    stop_program game
    start_program editor "$editor" --scale 2 || exit 1
    [ "$win_w" -eq 1280 ] && [ "$win_h" -eq 960 ] || fail "the editor with --scale 2 opened ${win_w}x${win_h}"
    stop_program editor
    ;;

  wm_name)
    # Every tool finds the windows by their Japanese titles: WM_NAME as compound text, not mojibake.
    found_by_title() { [ "$(xdotool search --name "^${1}\$" | head -n1)" = "$window" ]; }
    for pair in "game:ヌベラシューター" "editor:ヌベラシューターエディタ"; do
      name=${pair%%:*}
      title=${pair#*:}
      program=$game
      [ "$name" = editor ] && program=$editor
      start_program "$name" "$program" || exit 1
      wait_until 5 found_by_title "$title" ||
        fail "xdotool search --name $title found '$(xdotool search --name "^${title}\$" | head -n1)', want $window"
      xprop -id "$window" WM_NAME | grep -q "WM_NAME(COMPOUND_TEXT) = \"$title\"" ||
        fail "$name WM_NAME: $(xprop -id "$window" WM_NAME)"
      stop_program "$name"
    done
    ;;

  window_fit)
    # Under a window manager on a 1280x960 desktop, the first window and its frame lie inside the desktop.
    start_wm || exit 1
    for name in game editor; do
      program=$game
      [ "$name" = editor ] && program=$editor
      start_program "$name" "$program" || exit 1
      read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
      read_geometry
      # Under a window manager xdotool reports the position a frame off; xwininfo's absolute one is the window's.
      win_x=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left X: *//p')
      win_y=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left Y: *//p')
      [ "${top:-0}" -gt 0 ] || fail "$name has no frame to measure: $(xprop -id "$window" _NET_FRAME_EXTENTS)"
      [ $((win_x - left)) -ge 0 ] && [ $((win_y - top)) -ge 0 ] && [ $((win_x + win_w + right)) -le 1280 ] &&
        [ $((win_y + win_h + bottom)) -le 960 ] ||
        fail "$name: window ${win_w}x${win_h} at $win_x,$win_y, frame $left $right $top $bottom, leaves the 1280x960 desktop"
      # The largest 4:3 window that fits with its frame: the frame's height less than the desktop's, the width
      # four thirds of that.
      want_h=$((960 - top - bottom))
      want_w=$(((want_h * 4 + 1) / 3))
      [ "$win_w" -eq "$want_w" ] && [ "$win_h" -eq "$want_h" ] ||
        fail "$name: ${win_w}x${win_h}, want ${want_w}x${want_h}, the largest that fits with its frame"
      screenshot "$shot_dir/window_fit_$name.png"
      stop_program "$name"
    done
    ;;

  away_still)
    # The game with another window in front: it shows its picture dimmed with the band, and stands still at
    # next to no processor time; back in front it goes on.
    start_wm || exit 1
    # At 1x the picture's pixels are the window's, where the samples below are taken.
    start_program game "$game" --scale 1 || exit 1
    next_scene "" || fail "the title never held still"
    xdotool key Return # to the stage select
    next_scene "$scene" || fail "Return did not lead to the stage select"
    cp "$work/scene.png" "$work/front.png"
    # Picture pixel (10, 400): the stage select's background, dimmed to about 40 %; (5, 240): the band.
    lit() {
      local p
      p=$(pixel "$1" $((win_x + 10)) $((win_y + 400)))
      echo $((16#${p:0:2} + 16#${p:2:2} + 16#${p:4:2}))
    }
    shows_band() { [ "$(pixel "$1" $((win_x + 5)) $((win_y + 240)))" = 10131c ]; }
    lit_as_front() { [ "$(lit "$1")" = "$front" ]; }
    front=$(lit "$work/front.png")
    xmessage -geometry +0+0 "another window" &
    pids+=("$!")
    other=$(timeout 10 xdotool search --sync --name '^xmessage$' | head -n1)
    xdotool windowactivate --sync "$other"
    away="$shot_dir/away_still.png"
    shoot_until 5 "$away" shows_band "$away" || fail "no band across the picture"
    wait_until 5 standing_still "$program_pid" || fail "the game never stood still behind another window"
    before=$(cpu_ticks "$program_pid")
    sleep 10 # the time measured, not a wait for something to happen
    used=$(($(cpu_ticks "$program_pid") - before))
    hz=$(getconf CLK_TCK)
    echo "CPU while in the background: $used ticks of $hz per second over 10 s"
    [ $((used * 100)) -lt $((hz * 10)) ] || fail "in the background the game used $used ticks in 10 s (1% is $((hz / 10)))"
    away_lit=$(lit "$away")
    [ $((away_lit * 2)) -lt "$front" ] && [ $((away_lit * 4)) -gt "$front" ] ||
      fail "background picture not dimmed: $front -> $away_lit"
    # Minimised, it stands still as well.
    xdotool windowactivate --sync "$window"
    shoot_until 5 "$work/back.png" lit_as_front "$work/back.png" || fail "in front again the picture is not the game's"
    xdotool windowminimize --sync "$window"
    wait_until 5 standing_still "$program_pid" || fail "the game never stood still minimised"
    before=$(cpu_ticks "$program_pid")
    sleep 5 # the time measured
    used=$(($(cpu_ticks "$program_pid") - before))
    echo "CPU while minimised: $used ticks of $hz per second over 5 s"
    [ $((used * 100)) -lt $((hz * 5)) ] || fail "minimised the game used $used ticks in 5 s (1% is $((hz / 20)))"
    xdotool windowactivate --sync "$window"
    shoot_until 5 "$work/back.png" lit_as_front "$work/back.png" ||
      fail "back in front the picture is not the game's again"
    kill -0 "$program_pid" || fail "the game ended in the background"
    stop_program game
    ;;

  broken_tunes)
    # The select music as a valid MIDI file without a note, and as the real file cut in half: refused when
    # loaded, so the game plays on silent for it. Escape, and SIGTERM, end it with 0 within 2 seconds.
    assets=$(dirname "$game")/../run/イメージパック
    real="$assets/onngaku01.mid"
    half=$(($(stat -c %s "$real") / 2))
    for variant in empty cut; do
      for ending in escape term; do
        rm -rf "$work/イメージパック" "$work/セーブデータ.pack"
        cp -r "$assets" "$work/イメージパック"
        if [ "$variant" = empty ]; then
          printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\4\0\377\57\0' >"$work/イメージパック/onngaku01.mid"
        else
          head -c "$half" "$real" >"$work/イメージパック/onngaku01.mid"
        fi
        printf '\12\0\0\0\6\0\0\0\0\0\0\0\0\0\0\0' >"$work/セーブデータ.pack"
        start_game || continue
        wait_for_panel "$variant tune"
        xdotool windowfocus "$window"
        xdotool key Return # the box naming the tune
        wait_panel_gone "$variant tune"
        next_scene "" || fail "$variant tune: the title never held still"
        xdotool key Return # the title: on to the select, where the music would start
        next_scene "$scene" || fail "$variant tune: Return did not lead to the stage select"
        xdotool key a # stage 1: its sound is played through the mixer while the music is stopped
        next_scene "$scene" || fail "$variant tune: A did not start stage 1"
        kill -0 "$game_pid" 2>/dev/null || fail "$variant tune: the game ended by itself"
        grep -q 'cannot load イメージパック.onngaku01.mid: not a playable MIDI tune' "$work/game.err" ||
          fail "$variant tune: stderr does not name the tune: $(head -c 300 "$work/game.err")"
        if [ "$ending" = escape ]; then
          end_with_escape "$variant tune" "$game_pid" "$work/game.err" 2
        else
          end_with_signal "$variant tune" "$game_pid" TERM 2
        fi
        [ "$(stat -c %s "$work/game.err")" -lt 2000 ] || fail "$variant tune: stderr flooded ($(stat -c %s "$work/game.err") bytes)"
        cmp -s "$work/セーブデータ.pack" <(printf '\12\0\0\0\6\0\0\0\0\0\0\0\0\0\0\0') ||
          fail "$variant tune: the save file changed without F3"
      done
    done
    ;;

  signals)
    # SIGTERM, SIGINT and SIGHUP end the game as a closed window does: exit code 0 within a second and a half,
    # and nothing saved the player did not save; also while a box holds the program.
    assets=$(dirname "$game")/../run/イメージパック
    ln -s "$assets" "$work/イメージパック"
    for sig in TERM INT HUP; do
      for when in playing box; do
        rm -f "$work/セーブデータ.pack"
        if [ "$when" = playing ]; then
          printf '\7\0\0\0\3\0\0\0\0\0\0\0\0\0\0\0' >"$work/セーブデータ.pack"
        else
          mkdir "$work/セーブデータ.pack" # an unreadable save: its box stays open
        fi
        if ! start_game; then
          [ "$when" = box ] && rmdir "$work/セーブデータ.pack"
          continue
        fi
        if [ "$when" = playing ]; then
          next_scene "" || fail "SIG$sig: the title never held still"
          xdotool windowfocus "$window"
          xdotool key Return
          next_scene "$scene" || fail "SIG$sig: Return did not lead to the stage select"
        else
          wait_for_panel "SIG$sig (box)"
        fi
        end_with_signal "SIG$sig ($when)" "$game_pid" "$sig" 1.5
        if [ "$when" = playing ]; then
          cmp -s "$work/セーブデータ.pack" <(printf '\7\0\0\0\3\0\0\0\0\0\0\0\0\0\0\0') ||
            fail "SIG$sig: the save file changed"
        else
          [ -d "$work/セーブデータ.pack" ] || fail "SIG$sig: the unreadable save was replaced"
          rmdir "$work/セーブデータ.pack"
        fi
      done
    done
    ;;

  fifo_music)
    # A named pipe as the start-up music: never opened for reading, so the game starts and Escape ends it.
    ln -s "$(dirname "$game")/../run/イメージパック" "$work/イメージパック"
    mkfifo "$work/zettai.mid"
    printf '\12\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0' >"$work/セーブデータ.pack"
    if start_game; then
      wait_for_panel "fifo zettai.mid"
      xdotool windowfocus "$window"
      xdotool key Return # the box: zettai.mid is not a regular file
      wait_panel_gone "fifo zettai.mid" && cp "$work/poll.png" "$shot_dir/fifo_music.png"
      grep -q 'cannot load zettai.mid: not a regular file' "$work/game.err" || fail "stderr does not name the pipe"
      end_with_escape "fifo zettai.mid" "$game_pid" "$work/game.err"
    fi
    ;;

  lock)
    # The lock of another user in /tmp does not matter; a long runtime folder path works; a runtime folder
    # others may write to is not used.
    unset XDG_RUNTIME_DIR
    export HOME="$work/home"
    mkdir -p "$HOME"
    planted="/tmp/nubera-shooter-$(id -u).lock"
    made_plant=0
    if [ ! -e "$planted" ] && id nobody >/dev/null 2>&1; then
      setpriv --reuid nobody --regid nogroup --clear-groups sh -c "umask 077; : > '$planted'" 2>/dev/null &&
        made_plant=1
    fi
    start_probe no_runtime || exit 1
    [ -f "$HOME/.local/state/nubera-shooter/instance.lock" ] || fail "no lock in the user's state folder"
    second=$(cd "$work" && timeout 10 "$probe" 2>&1 >/dev/null)
    grep -q 'already running' <<<"$second" || fail "a second instance was not refused by the state-folder lock: $second"
    finish_probe no_runtime
    [ "$made_plant" -eq 1 ] && rm -f "$planted"

    long="$work/r"
    for i in 1 2 3 4 5 6 7; do long="$long/$(printf 'd%.0s' $(seq 1 100))"; done
    mkdir -p "$long"
    chmod 700 "$long"
    export XDG_RUNTIME_DIR="$long"
    [ "${#long}" -gt 600 ] || fail "the runtime path is only ${#long} bytes"
    start_probe long_runtime || exit 1
    [ -f "$long/nubera-shooter.lock" ] || fail "no lock in the ${#long}-byte runtime folder"
    second=$(cd "$work" && timeout 10 "$probe" 2>&1 >/dev/null)
    grep -q 'already running' <<<"$second" || fail "a second instance was not refused with a long runtime path: $second"
    finish_probe long_runtime

    export XDG_RUNTIME_DIR="$work/shared"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 777 "$XDG_RUNTIME_DIR"
    start_probe shared_runtime || exit 1
    [ -e "$XDG_RUNTIME_DIR/nubera-shooter.lock" ] && fail "a lock was made where other users may write"
    finish_probe shared_runtime
    ;;

  folder_lock)
    # The working folder's lock is a file of the user's own in the private state folder of the account's home,
    # named by the folder: another user holding the folder itself under flock stops no start; two starts of the
    # user with different runtime and home folders still meet there, and the refusal names the process that
    # holds the lock.
    export HOME="$work/home"
    mkdir -p "$HOME"
    states="$(getent passwd "$(id -u)" | cut -d: -f6)/.local/state/nubera-shooter"
    start_probe first || exit 1
    lock=$(find "$states" -name "folder-*-$(printf '%x' "$(stat -c '%i' "$work")").lock" 2>/dev/null | head -n1)
    [ -n "$lock" ] || fail "no lock of the working folder in the user's state folder"
    [ -n "$lock" ] && [ "$(stat -c '%a %u' "$lock")" != "600 $(id -u)" ] &&
      fail "the folder lock is $(stat -c '%a %u' "$lock"), want the user's own 600"
    other="$work/runtime2"
    mkdir -p "$other"
    chmod 700 "$other"
    second=$(cd "$work" && XDG_RUNTIME_DIR="$other" HOME="$work/home2" timeout 10 "$probe" 2>&1 >/dev/null)
    code=$?
    [ "$code" -eq 255 ] || fail "a second start in the folder with another runtime folder ended with $code, want 255"
    grep -q "already running in this working folder: process $probe_pid holds the lock $lock" <<<"$second" ||
      fail "the refusal does not say who holds which lock: $second"
    finish_probe first
    [ -n "$lock" ] && [ -e "$lock" ] && fail "the folder lock was left behind"
    if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
      chmod 755 "$work"
      : >"$work/holder.out"
      chmod 666 "$work/holder.out"
      setpriv --reuid nobody --regid nogroup --clear-groups flock -n "$work" sh -c 'echo held; exec sleep 20' \
        >"$work/holder.out" 2>&1 &
      holder=$!
      pids+=("$holder")
      wait_for_line "$work/holder.out" '^held$' 5 || fail "the other user never held the folder: $(cat "$work/holder.out")"
      start_probe beside_a_stranger || exit 1
      lock=$(find "$states" -name "folder-*-$(printf '%x' "$(stat -c '%i' "$work")").lock" | head -n1)
      setpriv --reuid nobody --regid nogroup --clear-groups sh -c "exec 9<'$lock'" 2>/dev/null &&
        fail "another user can open the folder lock"
      finish_probe beside_a_stranger
      kill "$holder" 2>/dev/null
    else
      echo "NOTE: not root: the other user's hold on the folder is not tried"
    fi
    ;;

  fullscreen_maximised)
    # Under openbox on 1920x1080: maximised, F11, F11 gives back the maximised window, not the one before it.
    start_wm || exit 1
    start_probe probe || exit 1
    absolute_geometry
    first="${win_w}x$win_h"
    wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    wait_until 5 wider_than 1900 || fail "the maximised window is ${win_w}x${win_h}"
    maximised="${win_w}x$win_h"
    xdotool key F11
    wait_until 5 absolute_size_is 1920 1080 || fail "full screen is ${win_w}x${win_h}, want 1920x1080"
    xdotool key F11
    back_maximised() {
      xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT' &&
        ! xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_FULLSCREEN' && absolute_geometry &&
        [ "${win_w}x$win_h" = "$maximised" ]
    }
    wait_until 5 back_maximised ||
      fail "back from full screen the window is ${win_w}x${win_h} ($(xprop -id "$window" _NET_WM_STATE)), want the maximised $maximised (first $first)"
    screenshot "$shot_dir/fullscreen_back_maximised.png"
    # F11 from a window that is not maximised still comes back to that window.
    wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
    wait_until 5 absolute_size_is "${first%x*}" "${first#*x}" || fail "unmaximised: ${win_w}x${win_h}, want $first"
    xdotool key F11
    wait_until 5 absolute_size_is 1920 1080 || fail "full screen again is ${win_w}x${win_h}"
    xdotool key F11
    wait_until 5 absolute_size_is "${first%x*}" "${first#*x}" ||
      fail "back from full screen unmaximised: ${win_w}x${win_h}, want $first"
    finish_probe probe
    ;;

  file_size_limit)
    # Under a file size limit of 1 KB (prlimit --fsize) writes fail as on a full disk and the programs go on:
    # the editor's Ctrl+S says so in its box, a recording is kept as incomplete while the game plays on.
    start_program editor prlimit --fsize=1024 "$editor" || exit 1
    xdotool keydown ctrl
    sleep 0.1
    xdotool key s
    sleep 0.1
    xdotool keyup ctrl
    sleep 0.5 # the prompt takes the typing once it is open
    xdotool type k
    xdotool key Return
    wait_for_panel "the failed save's box"
    sleep 0.5
    has_ended "$program_pid" && fail "the editor ended at a save past the file size limit"
    [ -e "$work/folder/エディタデータ/k.dat" ] && fail "a stage file was left under the limit"
    xdotool key Return
    wait_panel_gone "the failed save's box"
    end_with_signal editor "$program_pid" TERM 5
    grep -q 'recording' "$work/editor.err" && fail "the editor said something of a recording: $(cat "$work/editor.err")"

    start_program game prlimit --fsize=1024 "$game" --record "$work/session.rec" || exit 1
    wait_until 15 test -e "$work/session.rec.incomplete" || fail "no incomplete recording under the limit"
    wait_for_line "$work/game.err" 'incomplete' 5 || fail "the game did not say the recording is incomplete: $(cat "$work/game.err")"
    has_ended "$program_pid" && fail "the game ended when its recording could not be written"
    [ -e "$work/session.rec" ] && fail "a cut recording is left under its own name"
    stop_program game
    ;;

  fullscreen_no_wm)
    # No window manager runs: F11 must cover the screen and draw the whole picture at the size the window
    # really has; F11 again must bring back the window as it was, drawn whole.
    start_probe probe || exit 1
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    xdotool mousemove 0 0
    before="$win_x $win_y $win_w $win_h"
    check_picture "$shot_dir/fullscreen_${screen_w}_before.png" windowed
    xdotool key F11
    wait_until 5 geometry_is "0 0 $screen_w $screen_h" ||
      fail "full screen window is at $win_x,$win_y ${win_w}x$win_h, want the whole ${screen_w}x$screen_h screen"
    check_picture "$shot_dir/fullscreen_${screen_w}.png" "full screen"
    xdotool key F11
    wait_until 5 geometry_is "$before" || fail "back from full screen at $win_x $win_y $win_w $win_h, want $before"
    check_picture "$shot_dir/fullscreen_${screen_w}_back.png" "back in a window"
    finish_probe probe
    ;;

  fill_maximised)
    # Under openbox on a 1280x960 desktop: maximised, the window's picture fills its height, enlarged evenly, and
    # a click anywhere reads as the picture pixel under it.
    start_wm || exit 1
    start_probe probe || exit 1
    wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    wait_until 5 wider_than 1270 || fail "the maximised window is ${win_w}x${win_h}"
    check_fill "$shot_dir/fill_maximised_1280x960.png" "maximised ${win_w}x${win_h}"
    [ "$view_h" -eq "$win_h" ] || fail "the picture is $view_h rows high in a window of $win_h"
    for point in "0 0" "639 479" "320 240" "101 51" "638 1"; do
      read -r px py <<<"$point"
      at_picture "$px" "$py"
      xdotool mousemove "$sx" "$sy" click 1
      wait_for_line "$work/probe.out" "^click $px $py\$" 3 || fail "a click at screen ($sx, $sy) did not read as ($px, $py)"
      wait_for_line "$work/probe.out" "^release $px $py\$" 3 || fail "the release at ($sx, $sy) was not seen"
    done
    finish_probe probe
    ;;

  fill_fullscreen)
    # Full screen on 1920x1080 under openbox: the picture 1440x1080 in the middle, black bars beside it.
    start_wm || exit 1
    start_probe probe || exit 1
    xdotool key F11
    wait_until 5 absolute_size_is 1920 1080 || fail "full screen is ${win_w}x${win_h}, want 1920x1080"
    check_fill "$shot_dir/fill_fullscreen_1920x1080.png" "full screen"
    [ "$view_w $view_h $view_x" = "1440 1080 240" ] || fail "the picture is ${view_w}x${view_h} at $view_x"
    finish_probe probe
    ;;

  fill_laptop)
    # A 1366x768 desktop under openbox: the first window is the largest 4:3 one that fits with its frame, the
    # picture filling it; the game's own first window is the same size.
    start_wm || exit 1
    start_probe probe || exit 1
    absolute_geometry
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    want_h=$((768 - top - bottom))
    [ "$win_h" -eq "$want_h" ] && [ "$win_w" -eq $(((want_h * 4 + 1) / 3)) ] ||
      fail "the first window is ${win_w}x${win_h}, want $(((want_h * 4 + 1) / 3))x$want_h"
    check_fill "$shot_dir/fill_probe_1366x768.png" "first window ${win_w}x${win_h}"
    finish_probe probe
    start_program game "$game" || exit 1
    absolute_geometry
    [ "$win_h" -eq "$want_h" ] || fail "the game's first window is ${win_w}x${win_h}"
    shoot_until 5 "$shot_dir/fill_game_1366x768.png" window_drawn "$shot_dir/fill_game_1366x768.png"
    stop_program game
    ;;

  fill_editor)
    # The editor's first window on a 1280x960 desktop under openbox is enlarged between whole scales: a click at
    # the centre of grid cell (5, 5) paints that cell and no other (Ctrl+S then names and writes the stage).
    start_wm || exit 1
    start_program editor "$editor" || exit 1
    absolute_geometry
    fit_view
    [ "$win_w" -gt 640 ] && [ $((win_w % 640)) -ne 0 ] || fail "the editor's window is ${win_w}x${win_h}: not between whole scales"
    at_picture $((5 * 25 + 12)) $((5 * 25 + 12))
    xdotool mousemove "$sx" "$sy" click 1
    xdotool mousemove $((view_x + view_w - 5)) $((view_y + view_h - 5))
    # Ctrl held across frames as a hand holds it: a tool's ctrl+s can let Ctrl go in the very frame S comes.
    xdotool keydown ctrl
    sleep 0.1
    xdotool key s
    sleep 0.1
    xdotool keyup ctrl
    sleep 0.5 # the prompt takes the typing once it is open; its panel is drawn over the grid
    xdotool type hit
    xdotool key Return
    wait_until 5 test -s "$work/folder/エディタデータ/hit.dat" || fail "Ctrl+S wrote no hit.dat"
    xdotool key Return # closes the saved message
    screenshot "$shot_dir/fill_editor_1280x960.png"
    words=$(od -An -v -t d4 -w4 "$work/folder/エディタデータ/hit.dat" 2>/dev/null | tr -d ' ')
    # Column-major words: cell (column, row) is word 19 * column + row.
    for cell in "5 5 0" "4 5 -1" "6 5 -1" "5 4 -1" "5 6 -1"; do
      read -r column row want <<<"$cell"
      got=$(sed -n "$((19 * column + row + 1))p" <<<"$words")
      [ "$got" = "$want" ] || fail "cell ($column, $row) holds ${got:-nothing}, want $want"
    done
    stop_program editor
    ;;

  game_question)
    # The real game with progress not saved (F2 on the select): the window manager's close asks "セーブしますか？",
    # キャンセル keeps the game; an end signal ends it at once, asking nothing and writing nothing.
    start_wm || exit 1
    start_program game "$game" --scale 1 || exit 1
    next_scene "" || fail "the title never held still"
    xdotool key Return
    next_scene "$scene" || fail "Return did not lead to the stage select"
    absolute_geometry
    # The mode line at picture (460, 460) says the control mode.
    mode_text() { convert "$1" -crop "180x16+$((win_x + 460))+$((win_y + 460))" +repage "$2"; }
    mode_changed() {
      screenshot "$work/poll.png"
      mode_text "$work/poll.png" "$work/mode_now.png"
      pictures_differ "$work/mode_before.png" "$work/mode_now.png"
    }
    mode_text "$work/scene.png" "$work/mode_before.png"
    xdotool key F2
    wait_until 5 mode_changed || fail "F2 did not change the mode line"
    xdotool key alt+F4
    question="$shot_dir/game_close_question.png"
    shoot_until 5 "$question" shows_colour "$question" 3fa46a || fail "the close showed no question"
    kill -0 "$program_pid" 2>/dev/null || fail "the game ended at the close without asking"
    xdotool key Escape # キャンセル
    shoot_until 5 "$work/after.png" lacks_colour "$work/after.png" 3fa46a || fail "the question stayed after キャンセル"
    kill -0 "$program_pid" 2>/dev/null || fail "キャンセル did not keep the game open"
    kill -TERM "$program_pid"
    wait_for_exit "$program_pid" 1.5 || fail "still running 1.5 s after SIGTERM: a question held it"
    wait "$program_pid"
    code=$?
    [ "$code" -eq 0 ] || fail "the game ended with $code after SIGTERM (want 0)"
    [ "$(od -An -tx1 "$work/folder/セーブデータ.pack" | tr -d ' \n')" = 0a000000010000000000000000000000 ] ||
      fail "the save file changed: $(od -An -tx1 "$work/folder/セーブデータ.pack")"
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

finish "$case_name"
