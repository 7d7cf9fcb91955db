# make_first_save DIR: the save file the game's first run would make in DIR (10 shots, stage 1 open, no high
# score, mouse mode), so a first start opens on the title rather than on the game's box about a missing file.
# Written beside it under a unique name, flushed, and linked into place: an existing save file is never
# replaced, and whatever fails leaves the game to make the file itself. Used by the installed launchers and
# scripts/play.sh; POSIX sh.
make_first_save() {
  save="$1/セーブデータ.pack"
  if [ -e "$save" ] || [ -L "$save" ]; then return 0; fi
  tmp=$(mktemp "$save.tmp$$-XXXXXXXXXXXXXXXX" 2>/dev/null) || return 0
  if printf '\012\000\000\000\001\000\000\000\000\000\000\000\000\000\000\000' >"$tmp" && sync "$tmp"; then
    ln "$tmp" "$save" 2>/dev/null || :
  fi
  rm -f "$tmp"
}
