# shellcheck shell=bash
# The checks of a program's window that scripts/window-test and geo-window-test
# share, on the X session of scripts/lib/x-session.sh (source that first): the
# window found by its caption and its client area, a screenshot, the fields as
# the accessibility tree shows them (through tests/app/accessibility.c), and the
# close request after which the program must end with exit code 0.
#
# They use `xwindow` and `accessibility` (the helpers' paths), `caption`,
# `app_pid`, and set `window`.

# Exits 77 (skipped) without the accessibility helper.
require_accessibility_helper() {
  if [ ! -x "$accessibility" ]; then
    echo "$test_name: SKIPPED: no accessibility helper $accessibility (libatspi2.0-dev)"
    exit 77
  fi
}

# Waits up to 30 s for the window titled `caption`; sets `window`.
wait_for_window() {
  local found
  if ! found=$("$xwindow" wait "$caption" 30000); then
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing a window"
    fail "no window titled \"$caption\" within 30 s"
  fi
  window=${found%% *}
  echo "$test_name: window $window titled \"$caption\""
}

# The window's client area must be $1 x $2.
expect_client_area() {
  local info width height
  info=$(xwininfo -id "$window")
  width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  [ "$width" = "$1" ] && [ "$height" = "$2" ] ||
    fail "client area ${width} x ${height}, expected $1 x $2"
  echo "$test_name: client area ${width} x ${height}"
}

# Saves a picture of the window to $1 where imagemagick's import is installed.
screenshot_to() {
  if command -v import >/dev/null; then
    mkdir -p "$(dirname "$1")"
    import -window "$window" "$1"
    echo "$test_name: screenshot $1"
  else
    echo "$test_name: no screenshot (imagemagick's import is missing)"
  fi
}

# Clicks at ($1, $2) of the window's client area.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }

# The accessibility tree's fields and labels, one line each (see accessibility.c).
read_tree() {
  "$accessibility" fields "$caption" 10000 >"$scratch/tree" ||
    fail "the accessibility tree does not show the program's fields"
}
# The tab-separated line of the object of role $1 named $2.
tree_line() { awk -F'\t' -v role="$1" -v name="$2" '$1 == role && $2 == name' "$scratch/tree" | head -1; }
text_of() { tree_line text "$1" | cut -f11; }
description_of() { tree_line text "$1" | cut -f12; }

# Screen readers' names: for NAME, a combo box of that name (its label's);
# for !TEXT, no combo box named by that text (a current text); for
# NAME=DESCRIPTION, a field of that name so described.
check_accessible_names() {
  local item
  for item in "$@"; do
    case "$item" in
      !*)
        [ -z "$(tree_line combo "${item#!}")" ] || fail "a combo box is named by its text \"${item#!}\""
        ;;
      *=*)
        [ "$(description_of "${item%%=*}")" = "${item#*=}" ] ||
          fail "the field \"${item%%=*}\" is described as \"$(description_of "${item%%=*}")\", not \"${item#*=}\""
        ;;
      *)
        [ -n "$(tree_line combo "$item")" ] || fail "no combo box named \"$item\" in the accessibility tree" \
          "(combo boxes: $(awk -F'\t' '$1 == "combo" { printf "\"%s\" ", $2 }' "$scratch/tree"))"
        ;;
    esac
  done
}
enabled_of() { tree_line text "$1" | cut -f3; }

# A line edit draws its text inside its frame and its text margin, 4 pixels on
# either side; Qt's character extents count from the edit's left edge, without
# them. The text of each field named is whole when from its first character's
# left to its last one's right, and the caret's pixel, it is no wider than the
# edit less both.
check_whole() {
  local inset=4 name line role label enabled x y width height count first last text
  for name in "$@"; do
    line=$(tree_line text "$name")
    [ -n "$line" ] || fail "no field \"$name\" in the accessibility tree"
    IFS=$'\t' read -r role label enabled x y width height count first last text _ <<<"$line"
    [ "$count" -gt 0 ] || fail "\"$name\" is empty"
    [ "$first" -ge "$x" ] && [ $((last - first + 1)) -le $((width - 2 * inset)) ] ||
      fail "\"$name\" cannot show \"$text\" whole: its characters span x $first..$last," \
        "its text area x $((x + inset))..$((x + width - inset))"
  done
}

# Closes the window as a window manager's close button closes it
# (WM_DELETE_WINDOW); the program must then end within 20 s with exit code 0.
close_expecting_exit_0() {
  local code
  "$xwindow" close "$window" || fail "could not send the close request"
  for _ in $(seq 1 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program is still running 20 s after the close request"
  fi
  set +e
  wait "$app_pid"
  code=$?
  set -e
  app_pid=
  [ "$code" -eq 0 ] || fail "exit code $code after closing"
  echo "$test_name: closed by the window manager's request, exit code 0: PASSED"
}
