#!/usr/bin/env bash
# Drives the real SDL window under Xvfb with xdotool and checks what reaches the program and what it shows.
# Usage (under xvfb-run, screen 1280x1024x24; window_fit and away_still 1280x960x24): window_test.sh CASE PROBE
# SHOT_DIR [GAME [EDITOR]]
set -uo pipefail

case_name=$1
probe=$2
shot_dir=$3
game=${4:-}
editor=${5:-}
mkdir -p "$shot_dir"
work=$(mktemp -d)
# A private lock folder: no other run of the programs on this machine can disturb the test, nor it them.
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy
# The player's settings of these runs stay in the test's own folder.
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/nubera-shooter/settings.ini"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# wait_for_line FILE REGEX [SECONDS]: true once a line of FILE matches.
wait_for_line() {
  local file=$1 regex=$2 limit=${3:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -Eq -- "$regex" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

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
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$probe_pid" | head -n1)
  if [ -z "$window" ]; then
    fail "$name has no visible window"
    return 1
  fi
  xdotool windowfocus "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X
  win_y=$Y
  win_w=$WIDTH
  win_h=$HEIGHT
  return 0
}

# finish_probe NAME: Escape must end it with exit code 0.
finish_probe() {
  local name=$1 code
  xdotool key Escape
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.05
  done
  wait "$probe_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name ended with exit code $code after Escape (want 0)"
  grep -q '^key 1$' "$work/$name.out" || fail "$name did not report Escape as scan code 1"
}

# pixel FILE X Y: the colour of one screenshot pixel as rrggbb.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'A-F' 'a-f'
}

screenshot() {
  import -window root "$1"
}

# check_picture FILE WHAT: a screenshot of the probe's test picture as the window at $win_x,$win_y
# ($win_w x $win_h) must show it: whole-number scale, centred, every visible sample point right.
check_picture() {
  local shot=$1 what=$2 scale=1 ox oy seen=0 px py want sx sy got
  screenshot "$shot"
  while [ "$scale" -lt 64 ] && [ $((640 * (scale + 1))) -le "$win_w" ] && [ $((480 * (scale + 1))) -le "$win_h" ]; do
    scale=$((scale + 1))
  done
  ox=$(((win_w - 640 * scale) / 2))
  oy=$(((win_h - 480 * scale) / 2))
  # Picture points and their colours: bars along the top, the background, the box at (300, 300).
  for point in "40 60 ff0000" "200 100 0000ff" "600 20 808080" "320 320 f08020" "200 200 203040" \
    "460 340 203040" "170 130 203040" "20 460 203040" "630 470 203040" "620 250 203040"; do
    set -- $point
    px=$1 py=$2 want=$3
    sx=$((win_x + ox + px * scale + scale / 2))
    sy=$((win_y + oy + py * scale + scale / 2))
    if [ "$sx" -lt 0 ] || [ "$sy" -lt 0 ] || [ "$sx" -ge "$screen_w" ] || [ "$sy" -ge "$screen_h" ] ||
      [ "$sx" -lt "$win_x" ] || [ "$sy" -lt "$win_y" ] || [ "$sx" -ge $((win_x + win_w)) ] ||
      [ "$sy" -ge $((win_y + win_h)) ]; then
      continue
    fi
    seen=$((seen + 1))
    got=$(pixel "$shot" "$sx" "$sy")
    [ "$got" = "$want" ] || fail "$what: picture ($px, $py) at screen ($sx, $sy) shows #$got, want #$want"
  done
  [ "$seen" -ge 4 ] || fail "$what: only $seen sample points on the screen"
}

# has_panel FILE: true when a message box's panel colour (#1c2333) shows in the screenshot.
has_panel() {
  convert "$1" -fill black +opaque '#1c2333' -format '%[fx:mean>0]' info: | grep -q 1
}

# wait_for_panel WHAT: waits (up to 15 s) until a message box shows; start-up may be slow on a busy machine.
wait_for_panel() {
  local i
  for ((i = 0; i < 75; i++)); do
    screenshot "$work/poll.png"
    has_panel "$work/poll.png" && return 0
    sleep 0.2
  done
  fail "$1: no message box appeared"
  return 1
}

# wait_gone PID TENTHS: true once the process has ended, within TENTHS tenths of a second.
wait_gone() {
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# end_with_escape PID WHAT: Escape must end the game with 0 within 2 seconds.
end_with_escape() {
  local code
  xdotool keydown Escape
  sleep 0.1
  xdotool keyup Escape
  wait_gone "$1" 20 || fail "$2: still running 2 s after Escape"
  kill -9 "$1" 2>/dev/null
  wait "$1"
  code=$?
  [ "$code" -eq 0 ] || fail "$2: ended with $code after Escape (want 0); stderr: $(head -c 500 "$work/game.err")"
}

# end_with_signal PID SIG WHAT: the signal must end the game with 0 within a second and a half.
end_with_signal() {
  local code
  kill -s "$2" "$1"
  wait_gone "$1" 15 || fail "$3: still running 1.5 s after SIG$2"
  kill -9 "$1" 2>/dev/null
  wait "$1"
  code=$?
  [ "$code" -eq 0 ] || fail "$3: ended with $code after SIG$2 (want 0)"
}

# start_game: runs the game in the work folder in the background, pid in $game_pid; true once it shows a
# window, whose id is then in $window.
start_game() {
  (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
  pids+=("$game_pid")
  window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
  if [ -z "$window" ]; then
    fail "the game opened no window; stderr: $(cat "$work/game.err")"
    return 1
  fi
  return 0
}

# read_icon WINDOW: the window's icon property into the array $icon: width, height, then the ARGB pixels
# row by row, as decimal numbers.
read_icon() {
  mapfile -t icon < <(xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n')
}

# start_program NAME PROGRAM [ARGS...]: starts the game or the editor in $work/folder (made once, with the assets
# and a save file, so no message box comes first); its window in $window, pid in $program_pid.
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
  window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n1)
  if [ -z "$window" ]; then
    fail "$name opened no window; stderr: $(cat "$work/$name.err")"
    return 1
  fi
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 0.5
  return 0
}

# stop_program NAME: Escape must end it with exit code 0.
stop_program() {
  local name=$1 i code
  xdotool key Escape
  for ((i = 0; i < 100; i++)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  wait "$program_pid"
  code=$?
  [ "$code" -eq 0 ] || fail "$name ended with $code after Escape (want 0); stderr: $(cat "$work/$name.err")"
}

# press KEY...: keys one after the other, each given time to reach a frame.
press() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.15
  done
  sleep 0.2
}

# setting KEY: its value in the settings file, or "none".
setting() {
  local v
  v=$(sed -n "s/^$1=//p" "$settings" 2>/dev/null)
  echo "${v:-none}"
}

# cpu_ticks PID: user + system clock ticks the process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# start_wm: openbox, the window manager of the window-fit and focus cases.
start_wm() {
  openbox >/dev/null 2>&1 &
  pids+=("$!")
  for ((i = 0; i < 50; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
  return 1
}

# pixel FILE X Y: the colour of one screenshot pixel as rrggbb.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -Eo '#[0-9A-Fa-f]{6}' | head -n1 | tr -d '#' |
    tr 'A-F' 'a-f'
}

screenshot() {
  import -window root "$1"
}

case "$case_name" in
  opens_and_draws)
    start_probe probe || exit 1
    # 1280x1024 screen: the largest whole scale that fits, at most 2, is 2.
    [ "$win_w" -eq 1280 ] && [ "$win_h" -eq 960 ] || fail "window is ${win_w}x${win_h}, want 1280x960 (2x)"
    sleep 0.3
    shot="$shot_dir/window.png"
    screenshot "$shot"
    colours=$(convert "$shot" -format %k info:)
    [ "$colours" -gt 8 ] || fail "screenshot has only $colours colours: blank"
    # Colour bars 80 picture pixels wide along the top: red, green, blue, yellow at picture (40 + 80 i, 60).
    expected=(ff0000 00ff00 0000ff ffff00)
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
    sleep 0.5
    shot="$shot_dir/message_box.png"
    screenshot "$shot"
    # The panel sits in the middle of the picture; its body colour and the red error mark must show.
    got=$(pixel "$shot" $((win_x + 640)) $((win_y + 480 + 60)))
    convert "$shot" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$work/win.png"
    grep -q 'message closed' "$work/probe.out" && fail "message box closed by itself"
    convert "$work/win.png" -fill black +opaque '#d23c3c' -format '%[fx:mean>0]' info: | grep -q 1 ||
      fail "no error mark (#d23c3c) in the message box"
    convert "$work/win.png" -fill black +opaque '#1c2333' -format '%[fx:mean>0]' info: | grep -q 1 ||
      fail "no panel (#1c2333) in the message box"
    # A key that is not Return or Space leaves it open; Return closes it.
    xdotool key z
    sleep 0.3
    grep -q 'message closed' "$work/probe.out" && fail "Z closed the message box"
    # Return closes it when it comes back up, so the program never sees it held.
    xdotool keydown Return
    sleep 0.3
    grep -q 'message closed' "$work/probe.out" && fail "the box closed while Return was still down"
    xdotool keyup Return
    wait_for_line "$work/probe.out" '^message closed$' 5 || fail "Return did not close the message box"
    sleep 0.2
    # Z and Return were pressed and released inside the box: they must not reach the program.
    grep -Eq '^key (44|28)$' "$work/probe.out" && fail "a key pressed in the message box leaked into ReadKeyboard"
    # The information box, closed by a click on OK (centre of the picture, below the text).
    xdotool key n
    wait_for_line "$work/probe.out" '^message open$' 5
    sleep 0.4
    screenshot "$shot_dir/message_box_information.png"
    convert "$shot_dir/message_box_information.png" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$work/info.png"
    # Find the OK button: its colour #3d64be; click its middle.
    read -r bx by < <(convert "$work/info.png" -fill black +opaque '#3d64be' -fill white -opaque '#3d64be' \
      -format '%@' info: | sed -E 's/([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)/\1 \2 \3 \4/' |
      awk '{ print int($3 + $1 / 2), int($4 + $2 / 2) }')
    if [ -z "${bx:-}" ]; then
      fail "no OK button found in the information box"
    else
      xdotool mousemove $((win_x + bx)) $((win_y + by)) click 1
      wait_for_line "$work/probe.out" 'message closed' 5 &&
        [ "$(grep -c '^message closed$' "$work/probe.out")" -eq 2 ] || fail "a click on OK did not close the box"
    fi
    finish_probe probe
    ;;

  key_scan_codes)
    start_probe probe || exit 1
    # X key name, expected platform scan code.
    table=(
      "z 44" "x 45" "a 30" "q 16" "1 2" "0 11" "Escape_is_last 0"
      "Return 28" "space 57" "BackSpace 14" "Tab 15" "Shift_L 42" "Shift_R 54" "Control_L 29" "Control_R 157"
      "Alt_L 56" "F1 59" "F2 60" "F3 61" "F10 68" "F12 88"
      "Up 200" "Left 203" "Right 205" "Down 208" "Home 199" "Prior 201" "End 207" "Next 209" "Insert 210"
      "Delete 211" "KP_Enter 156" "KP_Divide 181" "KP_7 71" "KP_0 82"
    )
    for row in "${table[@]}"; do
      set -- $row
      [ "$1" = Escape_is_last ] && continue
      xdotool key "$1"
      wait_for_line "$work/probe.out" "^key $2\$" 3 || fail "$1 did not reach ReadKeyboard as $2"
    done
    # F11 is the window's full-screen shortcut: the program never sees it. Press it twice to come back.
    xdotool key F11
    sleep 0.3
    xdotool key F11
    sleep 0.3
    grep -q '^key 87$' "$work/probe.out" && fail "F11 reached the program"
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
      sleep 0.1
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
    probe_pid_first=$probe_pid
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
    sleep 0.2
    # Typed through the window system's own key events. (Characters outside the keymap reach the program
    # through a remapped key that xdotool races to undo; they are tested in-process with SDL's own events.)
    xdotool type --delay 40 'stage1'
    xdotool key BackSpace
    xdotool type --delay 40 'ab'
    sleep 0.3
    screenshot "$shot_dir/input_text.png"
    xdotool key Return
    wait_for_line "$work/probe.out" '^input ' 5 || fail "Return did not end the line input"
    grep -q '^input 1 \[stageab\]$' "$work/probe.out" ||
      fail "line input gave: $(grep '^input ' "$work/probe.out")"
    # Escape cancels and leaves the text as it was.
    xdotool key i
    wait_for_line "$work/probe.out" '^input open$' 5
    sleep 0.2
    xdotool type --delay 40 'xyz'
    xdotool key Escape
    wait_for_line "$work/probe.out" '^input 0 \[unchanged\]$' 5 || fail "Escape did not cancel the line input"
    sleep 0.2
    # Escape may still be held when the loop resumes (then it ends the probe, as it would the game); the
    # letters typed before it were released inside the input and must not reach the program.
    grep -Eq '^key (45|21|44)$' "$work/probe.out" && fail "keys typed into the line input leaked into ReadKeyboard"
    finish_probe probe
    ;;

  game_starts)
    # The real game in a fresh working folder, without its assets: it must open its window, say what it
    # could not load, and end with 0 on Escape.
    if start_game; then
      wait_for_panel "the save box"
      screenshot "$shot_dir/game.png"
      xdotool windowfocus "$window"
      # Two boxes at start: no save file yet, then the assets that could not be loaded. Each is closed with
      # Return; the game must go on.
      xdotool key Return
      sleep 1
      kill -0 "$game_pid" 2>/dev/null || fail "the game ended after its start-up message box"
      wait_for_panel "the box listing the missing assets"
      screenshot "$shot_dir/game_missing_assets.png"
      xdotool key Return
      sleep 1
      screenshot "$shot_dir/game_after_message.png"
      has_panel "$shot_dir/game_after_message.png" && fail "a box is still open after two Returns"
      missing=$(grep -c 'cannot load イメージパック.*: missing$' "$work/game.err")
      [ "$missing" -eq 23 ] || fail "$missing stderr lines name a missing asset, want the game's 23"
      end_with_escape "$game_pid" game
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
      for ((i = 0; i < 100; i++)); do
        xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL)' && break
        sleep 0.05
      done
      read_icon "$window"
      [ "${icon[0]:-}" = 64 ] && [ "${icon[1]:-}" = 64 ] || fail "game icon is ${icon[0]:-?}x${icon[1]:-?}, want 64x64"
      colours=$(printf '%s\n' "${icon[@]:2}" | sort -u | wc -l)
      [ "$colours" -gt 100 ] || fail "game icon has only $colours colours"
    fi
    ;;

  settings)
    # What the player sets is written at once and read back at the next start.
    start_program game "$game" || exit 1
    [ -e "$settings" ] && fail "a settings file was written before the player changed anything"
    press minus minus m
    [ "$(setting volume)" = 80 ] || fail "volume after two '-': $(setting volume), want 80"
    [ "$(setting muted)" = 1 ] || fail "muted after M: $(setting muted), want 1"
    [ "$(stat -c %a "$(dirname "$settings")")" = 700 ] || fail "the settings folder is not private"
    ls "$(dirname "$settings")" | grep -qv '^settings.ini$' && fail "stray files beside settings.ini"
    stop_program game
    # The editor reads the same settings: one more '-' gives 70, and M unmutes.
    start_program editor "$editor" || exit 1
    press KP_Subtract m
    [ "$(setting volume)" = 70 ] || fail "the editor did not start from 80: volume $(setting volume)"
    [ "$(setting muted)" = 0 ] || fail "the editor's M: muted $(setting muted)"
    stop_program editor
    # A remembered scale that fits is used: the window of the last run was made 1x by the player.
    start_program game "$game" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 1280 ] || fail "first window ${WIDTH}x${HEIGHT}, want 2x on 1280x1024 without frames"
    xdotool windowsize --sync "$window" 640 480
    sleep 0.5
    [ "$(setting scale)" = 1 ] || fail "the player's 1x window was not remembered: scale $(setting scale)"
    stop_program game
    start_program game "$game" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "remembered 1x, the window opened ${WIDTH}x${HEIGHT}"
    stop_program game
    # A damaged file: the defaults and one line on stderr; the next change writes a sound file again.
    printf 'volume=70\nthis is not a setting\n' >"$settings"
    start_program game "$game" || exit 1
    [ "$(wc -l <"$work/game.err")" -eq 1 ] && grep -q 'settings file damaged' "$work/game.err" ||
      fail "a damaged file: stderr was: $(cat "$work/game.err")"
    press minus
    [ "$(setting volume)" = 90 ] || fail "after a damaged file the volume did not start at 100: $(setting volume)"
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
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "--scale 1 opened ${WIDTH}x${HEIGHT}"
    press minus
    [ "$(setting volume)" = 90 ] && [ "$(setting muted)" = 0 ] && [ "$(setting scale)" = 0 ] ||
      fail "start options reached the settings: $(cat "$settings")"
    stop_program game
    start_program editor "$editor" --scale 2 || exit 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 960 ] || fail "the editor with --scale 2 opened ${WIDTH}x${HEIGHT}"
    stop_program editor
    ;;

  wm_name)
    # Every tool finds the windows by their Japanese titles: WM_NAME as compound text, not mojibake.
    for pair in "game:ヌベラシューター" "editor:ヌベラシューターエディタ"; do
      name=${pair%%:*}
      title=${pair#*:}
      program=$game
      [ "$name" = editor ] && program=$editor
      start_program "$name" "$program" || exit 1
      found=$(xdotool search --name "^${title}\$" | head -n1)
      [ "$found" = "$window" ] || fail "xdotool search --name $title found '$found', want $window"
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
      eval "$(xdotool getwindowgeometry --shell "$window")"
      [ "${top:-0}" -gt 0 ] || fail "$name has no frame to measure: $(xprop -id "$window" _NET_FRAME_EXTENTS)"
      [ $((X - left)) -ge 0 ] && [ $((Y - top)) -ge 0 ] && [ $((X + WIDTH + right)) -le 1280 ] &&
        [ $((Y + HEIGHT + bottom)) -le 960 ] ||
        fail "$name: window ${WIDTH}x${HEIGHT} at $X,$Y, frame $left $right $top $bottom, leaves the 1280x960 desktop"
      [ "$WIDTH" -eq 640 ] || fail "$name: ${WIDTH}x${HEIGHT}, want 1x, the largest that fits with its frame"
      screenshot "$shot_dir/window_fit_$name.png"
      stop_program "$name"
    done
    ;;

  away_still)
    # The game with another window in front: it shows its picture dimmed with the band, and stands still at
    # next to no processor time; back in front it goes on.
    start_wm || exit 1
    start_program game "$game" || exit 1
    press Return  # to the stage select
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    screenshot "$work/front.png"
    xmessage -geometry +0+0 "another window" &
    pids+=("$!")
    other=$(timeout 10 xdotool search --sync --name '^xmessage$' | head -n1)
    xdotool windowactivate --sync "$other"
    sleep 1
    screenshot "$shot_dir/away_still.png"
    before=$(cpu_ticks "$program_pid")
    sleep 10
    used=$(($(cpu_ticks "$program_pid") - before))
    hz=$(getconf CLK_TCK)
    echo "CPU while in the background: $used ticks of $hz per second over 10 s"
    [ $((used * 100)) -lt $((hz * 10)) ] || fail "in the background the game used $used ticks in 10 s (1% is $((hz / 10)))"
    # Picture pixel (10, 400): the stage select's background, dimmed to about 40 %; (5, 240): the band.
    lit() {
      local p
      p=$(pixel "$1" $((X + 10)) $((Y + 400)))
      echo $((16#${p:0:2} + 16#${p:2:2} + 16#${p:4:2}))
    }
    front=$(lit "$work/front.png")
    away=$(lit "$shot_dir/away_still.png")
    [ $((away * 2)) -lt "$front" ] && [ $((away * 4)) -gt "$front" ] || fail "background picture not dimmed: $front -> $away"
    [ "$(pixel "$shot_dir/away_still.png" $((X + 5)) $((Y + 240)))" = 10131c ] || fail "no band across the picture"
    # Minimised, it stands still as well.
    xdotool windowactivate --sync "$window"
    sleep 0.5
    xdotool windowminimize --sync "$window"
    sleep 0.5
    before=$(cpu_ticks "$program_pid")
    sleep 5
    used=$(($(cpu_ticks "$program_pid") - before))
    echo "CPU while minimised: $used ticks of $hz per second over 5 s"
    [ $((used * 100)) -lt $((hz * 5)) ] || fail "minimised the game used $used ticks in 5 s (1% is $((hz / 20)))"
    xdotool windowactivate --sync "$window"
    sleep 0.5
    screenshot "$work/back.png"
    [ "$(lit "$work/back.png")" = "$front" ] || fail "back in front the picture is not the game's again"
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
        (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
        game_pid=$!
        pids+=("$game_pid")
        window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
        if [ -z "$window" ]; then
          fail "$variant tune: the game opened no window; stderr: $(cat "$work/game.err")"
          continue
        fi
        wait_for_panel "$variant tune"
        xdotool windowfocus "$window"
        xdotool key Return # the box naming the tune
        sleep 0.5
        xdotool key Return # the title: on to the select, where the music would start
        sleep 2
        xdotool key a # stage 1: its sound is played through the mixer while the music is stopped
        sleep 2
        kill -0 "$game_pid" 2>/dev/null || fail "$variant tune: the game ended by itself"
        grep -q 'cannot load イメージパック.onngaku01.mid: not a playable MIDI tune' "$work/game.err" ||
          fail "$variant tune: stderr does not name the tune: $(head -c 300 "$work/game.err")"
        if [ "$ending" = escape ]; then
          end_with_escape "$game_pid" "$variant tune"
        else
          end_with_signal "$game_pid" TERM "$variant tune"
        fi
        [ "$(stat -c %s "$work/game.err")" -lt 2000 ] || fail "$variant tune: stderr flooded ($(stat -c %s "$work/game.err") bytes)"
        cmp -s "$work/セーブデータ.pack" <(printf '\12\0\0\0\6\0\0\0\0\0\0\0\0\0\0\0') ||
          fail "$variant tune: the save file changed without F3"
      done
    done
    ;;

  signals)
    # SIGTERM, SIGINT and SIGHUP end the game as a closed window does: exit code 0 within a second, and
    # nothing saved the player did not save; also while a box holds the program.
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
        (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
        game_pid=$!
        pids+=("$game_pid")
        window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
        [ -n "$window" ] || fail "SIG$sig ($when): the game opened no window"
        sleep 1
        if [ "$when" = playing ]; then
          xdotool windowfocus "$window"
          xdotool key Return
          sleep 1
        fi
        end_with_signal "$game_pid" "$sig" "SIG$sig ($when)"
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
    (cd "$work" && exec "$game") >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    pids+=("$game_pid")
    window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n1)
    if [ -z "$window" ]; then
      fail "with a named pipe as zettai.mid the game opened no window"
    else
      wait_for_panel "fifo zettai.mid"
      xdotool windowfocus "$window"
      xdotool key Return # the box: zettai.mid is not a regular file
      sleep 0.5
      screenshot "$shot_dir/fifo_music.png"
      grep -q 'cannot load zettai.mid: not a regular file' "$work/game.err" || fail "stderr does not name the pipe"
      end_with_escape "$game_pid" "fifo zettai.mid"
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

  fullscreen_no_wm)
    # No window manager runs: F11 must cover the screen and draw the whole picture at the size the window
    # really has; F11 again must bring back the window as it was, drawn whole.
    start_probe probe || exit 1
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    xdotool mousemove 0 0
    before="$win_x $win_y $win_w $win_h"
    sleep 0.3
    check_picture "$shot_dir/fullscreen_${screen_w}_before.png" windowed
    xdotool key F11
    sleep 0.8
    eval "$(xdotool getwindowgeometry --shell "$window")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    [ "$win_x $win_y $win_w $win_h" = "0 0 $screen_w $screen_h" ] ||
      fail "full screen window is at $win_x,$win_y ${win_w}x$win_h, want the whole ${screen_w}x$screen_h screen"
    check_picture "$shot_dir/fullscreen_${screen_w}.png" "full screen"
    xdotool key F11
    sleep 0.8
    eval "$(xdotool getwindowgeometry --shell "$window")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    [ "$win_x $win_y $win_w $win_h" = "$before" ] || fail "back from full screen at $win_x $win_y $win_w $win_h, want $before"
    check_picture "$shot_dir/fullscreen_${screen_w}_back.png" "back in a window"
    finish_probe probe
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$case_name: $failures failure(s)"
  exit 1
fi
echo "$case_name: ok"
