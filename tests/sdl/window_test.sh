#!/usr/bin/env bash
# Drives the real SDL window under Xvfb with xdotool and checks what reaches the program and what it shows.
# Every wait is for a condition, with a deadline; a check that something did not happen comes after a sign
# that the program had its chance to act (a later key it reported, the box drawn after a later press).
# Usage (under xvfb-run, screen 1280x1024x24): window_test.sh CASE PROBE SHOT_DIR [GAME [RUN_DIR]]
set -uo pipefail

case_name=$1
probe=$2
shot_dir=$3
game=${4:-}
run_dir=${5:-}
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=../support/window.sh
. "$here/../support/window.sh"
mkdir -p "$shot_dir"
work=$(mktemp -d)
private_runtime_dir "$work"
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
    # The real game in a fresh working folder (no save file; the build's pictures linked in, so that the title
    # moves): it must open its window, go on after its start-up message box and end with 0 on Escape.
    ln -s "$run_dir/イメージパック" "$work/イメージパック"
    if start_game; then
      # A message box at start (no save file yet) is closed with Return first; the game must go on.
      shot="$shot_dir/game.png"
      shoot_until 10 "$shot" shows_colour "$shot" "$ok_button" || fail "the game showed no start-up message box"
      xdotool key Return
      # Going on means drawing: the box gone, then a frame that differs from the one before (the title moves).
      after="$shot_dir/game_after_message.png"
      shoot_until 5 "$after" lacks_colour "$after" "$ok_button" || fail "the start-up message box stayed open"
      cp "$after" "$work/before.png"
      differs_from_before() {
        compare -metric AE "$after" "$work/before.png" null: >/dev/null 2>&1
        [ $? -eq 1 ] # 0: the same picture, 2: no comparison
      }
      shoot_until 5 "$after" differs_from_before || fail "the game drew no frame after its start-up message box"
      kill -0 "$game_pid" 2>/dev/null || fail "the game ended after its start-up message box"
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

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

finish "$case_name"
