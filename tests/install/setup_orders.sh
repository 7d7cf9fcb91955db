#!/usr/bin/env bash
# The README's two set-up commands share build/: each must leave a tree the other can configure and build, in
# either order and again and again, and so must CI's .ci/run after scripts/play.sh. Run on scratch copies of the
# source tree, building only the game (NUBERA_BUILD_TARGET) and stopping before it starts or the tests run
# (NUBERA_SETUP_ONLY): the configure steps are what broke, the build only proves the tree is usable.
# Usage: setup_orders.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
# shellcheck source=../support/window.sh
. "$(dirname "$0")/../support/window.sh"

# copy_tree DEST: the source tree's files as a clone holds them (plus files not yet committed), no build trees.
copy_tree() {
  rm -rf "$1" && mkdir -p "$1" || return 1
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$1"
}

# step TREE COMMAND: one set-up command in TREE; a failure names the sequence's step and shows the output's end.
step() {
  local tree=$1 command=$2 out
  out="$tree.$(basename "$command").log"
  if ! (cd "$tree" && NUBERA_SETUP_ONLY=1 NUBERA_BUILD_TARGET=nubera-shooter "$command") >"$out" 2>&1; then
    fail "$(basename "$tree"): $command failed after: ${done_steps[*]:-nothing}"
    tail -n 15 "$out"
    return 1
  fi
  done_steps+=("$command")
  if [ "$command" = scripts/play.sh ] && ! grep -q '^nubera-shooter ' "$out"; then
    fail "$(basename "$tree"): scripts/play.sh built no game that answers --version"
    return 1
  fi
}

# sequence NAME COMMAND...: the commands one after another in a fresh copy, stopping at the first failure.
sequence() {
  local tree="$work/$1" command
  shift
  done_steps=()
  copy_tree "$tree" || { fail "$tree: the source tree could not be copied"; return; }
  for command in "$@"; do
    step "$tree" "$command" || return
  done
  echo "$(basename "$tree"): ${done_steps[*]}: configured and built"
}

need git tar
mkdir -p "$work"
sequence play_first scripts/play.sh scripts/test.sh scripts/play.sh scripts/test.sh scripts/play.sh .ci/run
sequence test_first scripts/test.sh scripts/play.sh scripts/test.sh scripts/play.sh
finish setup_orders
