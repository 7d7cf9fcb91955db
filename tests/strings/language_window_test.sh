#!/usr/bin/env bash
# The language in the real window: --lang en names the window in English, L switches to Japanese at once and
# is remembered in settings.ini, and the next start without --lang comes up in the remembered language; the
# same for the editor. --lang with anything else is a usage error (exit 2).
# Usage (under xvfb-run): language_window_test.sh GAME EDITOR IMAGE_PACK SHOT_DIR
set -uo pipefail
game=$1
editor=$2
image_pack=$3
shots=$4
here=$(dirname "$(readlink -f "$0")")
. "$here/../install/lib.sh"
need xdotool import convert
mkdir -p "$shots"
work=$(mktemp -d)
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_runtime_dir "$work"
settings="$XDG_CONFIG_HOME/nubera-shooter/settings.ini"

dir="$work/folder"
mkdir -p "$dir/エディタデータ"
ln -s "$image_pack" "$dir/イメージパック"
# Ten shots, one stage unlocked, keyboard mode: the game starts without its first-start message.
printf '\x0a\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0' >"$dir/セーブデータ.pack"
cd "$dir" || exit 1

press() {
  xdotool keydown "$@"
  sleep 0.1
  xdotool keyup "$@"
}

title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

# expect_title NAME TITLE: waits (up to 10 s) for the window's title.
expect_title() {
  wait_until 10 title_is "$2" && return 0
  fail "$1: the window is named '$(xdotool getwindowname "$window" 2>/dev/null)', want '$2'"
  return 1
}

# launch NAME PROGRAM ARGS...: starts it and finds its window.
launch() {
  local name=$1 program=$2
  shift 2
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  prog_pid=$!
  find_window "$prog_pid" 20 && return 0
  fail "$name opened no window; stderr: $(cat "$work/$name.err")"
  kill "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  return 1
}

settings_say() { grep -qx "language=$1" "$settings" 2>/dev/null; }

# check PROGRAM NAME ENGLISH_TITLE JAPANESE_TITLE
check() {
  local program=$1 name=$2 english=$3 japanese=$4
  rm -f "$settings"
  if launch "$name-en" "$program" --lang en; then
    expect_title "$name --lang en" "$english"
    press l
    expect_title "$name after L" "$japanese"
    wait_until 5 settings_say ja || fail "$name: L did not write language=ja into settings.ini"
    press l
    expect_title "$name after L again" "$english"
    screenshot "$shots/language_${name}_en.png"
    wait_until 5 settings_say en || fail "$name: L again did not write language=en into settings.ini"
    end_with_escape "$name" "$prog_pid" "$work/$name-en.err"
  fi
  # The remembered language, with no --lang.
  if launch "$name-remembered" "$program"; then
    expect_title "$name with language=en remembered" "$english"
    screenshot "$shots/language_${name}_remembered.png"
    end_with_escape "$name" "$prog_pid" "$work/$name-remembered.err"
  fi
  # --lang wins for its run and is not written.
  if launch "$name-ja" "$program" --lang=ja; then
    expect_title "$name --lang=ja over language=en" "$japanese"
    end_with_escape "$name" "$prog_pid" "$work/$name-ja.err"
    settings_say en || fail "$name: --lang=ja was written into settings.ini"
  fi
  for bad in fr EN ""; do
    "$program" --lang "$bad" >"$work/bad.out" 2>"$work/bad.err" </dev/null
    code=$?
    [ "$code" -eq 2 ] || fail "$name --lang '$bad' exited with $code, want 2"
    grep -q -- "--lang" "$work/bad.err" || fail "$name --lang '$bad' did not name the option"
  done
}

check "$game" game "Nubera Shooter" "ヌベラシューター"
check "$editor" editor "Nubera Shooter Editor" "ヌベラシューターエディタ"

# desktop NAME PROGRAM TITLE VARIABLE=VALUE...: with no language remembered and no --lang, the program started
# with those locale variables is named TITLE; nothing is written into the settings.
desktop() {
  local name=$1 program=$2 title=$3
  shift 3
  rm -f "$settings"
  env "$@" "$program" >"$work/$name.out" 2>"$work/$name.err" &
  prog_pid=$!
  if find_window "$prog_pid" 20; then
    expect_title "$name ($*)" "$title"
    end_with_escape "$name" "$prog_pid" "$work/$name.err"
  else
    fail "$name opened no window; stderr: $(cat "$work/$name.err")"
    kill "$prog_pid" 2>/dev/null
  fi
  [ -e "$settings" ] && fail "$name: the desktop's language was written into settings.ini: $(cat "$settings")"
}
desktop game-desktop-en "$game" "Nubera Shooter" LANG=en_US.UTF-8
desktop editor-desktop-en "$editor" "Nubera Shooter Editor" LANG=de_DE.UTF-8
desktop game-desktop-ja "$game" "ヌベラシューター" LANG=ja_JP.UTF-8
desktop game-language-first "$game" "ヌベラシューター" LANGUAGE=ja:en LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
desktop game-lc-messages "$game" "Nubera Shooter" LC_MESSAGES=en_GB.UTF-8 LANG=ja_JP.UTF-8
desktop game-posix "$game" "ヌベラシューター" LC_ALL=POSIX LANG=en_US.UTF-8
# A remembered language wins over the desktop's.
mkdir -p "$(dirname "$settings")"
printf 'language=ja\n' >"$settings"
if LANG=en_US.UTF-8 launch game-remembered-ja "$game"; then
  expect_title "game with language=ja on an English desktop" "ヌベラシューター"
  end_with_escape game "$prog_pid" "$work/game-remembered-ja.err"
fi
rm -f "$settings"

# The first start in an empty folder on an English desktop: the box that says there is no save file is in
# English too.
first="$work/first"
mkdir -p "$first/エディタデータ"
ln -s "$image_pack" "$first/イメージパック"
has_panel() { convert "$1" -fill black +opaque "#1c2333" -format '%[fx:mean>0]' info: | grep -q 1; }
(cd "$first" && LANG=en_US.UTF-8 exec "$game") >"$work/first.out" 2>"$work/first.err" &
prog_pid=$!
if find_window "$prog_pid" 20; then
  expect_title "the first start on an English desktop" "Nubera Shooter"
  shoot_until 15 "$work/first.png" has_panel "$work/first.png" || fail "the first start showed no box"
  window_part "$work/first.png" "$shots/language_first_run_en.png"
  xdotool key Return
  end_with_escape game-first "$prog_pid" "$work/first.err" 10
else
  fail "the first start opened no window; stderr: $(cat "$work/first.err")"
  kill "$prog_pid" 2>/dev/null
fi

# The replay runner stays Japanese on any desktop unless its script says otherwise.
runner="$(dirname "$game")/nubera-replay"
mkdir -p "$work/replay"
printf 'dump 1 d.json\nclose 1\n' >"$work/replay/s.txt"
(cd "$work/replay" && LANG=en_US.UTF-8 LANGUAGE=en "$runner" game s.txt) >"$work/replay.out" 2>&1 ||
  fail "the runner failed: $(cat "$work/replay.out")"
grep -q '"language": *"ja"' "$work/replay/d.json" || fail "the runner's dump on an English desktop: $(head -c 300 "$work/replay/d.json")"

finish language_window
