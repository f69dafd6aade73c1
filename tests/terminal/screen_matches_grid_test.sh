# After a long editing session the terminal shows exactly the cells the program drew. The renderer
# sends only what changed (rows shifted by insert and delete character, erased runs of blanks,
# short cursor moves, the attributes left as the last cell had them); none of these shortcuts may
# leave a wrong glyph behind, on a terminal with sixteen colours, eight, or none.
source "$(dirname "$0")/lib.sh" "$@"

GRID=$WORK/grid

grid_text() { sed '1d; s/ *$//' "$GRID" 2>/dev/null; }
pane_text() { screen_text | sed 's/ *$//'; }
SENT=0  # keystrokes sent to the program

# same_as_grid LABEL: once the program has taken every key sent and presented the screen after
# them, the pane shows that grid.
same_as_grid() {
  local i
  for ((i = 0; i < 200; i++)); do
    if [[ $(head -1 "$GRID" 2>/dev/null) == "keys $SENT" ]]; then
      [[ $(pane_text) == "$(grid_text)" ]] && return 0
    fi
    sleep 0.05
  done
  echo "FAIL: $1: the terminal differs from the grid after $SENT keys ($(head -1 "$GRID"); < grid, > terminal)"
  diff <(grid_text) <(pane_text) | sed 's/^/  /'
  FAILURES=$((FAILURES + 1))
}

key() {
  tm send-keys -t t "$@"
  SENT=$((SENT + $#))
}
type_text() {
  tm send-keys -t t -l "$1"
  SENT=$((SENT + ${#1}))
}
repeat() {
  local times=$1 i
  shift
  for ((i = 0; i < times; i++)); do key "$@"; done
}

for term in tmux-256color screen vt100; do
  start_shell "$term"
  rm -f "$GRID"
  SENT=0
  run_in_shell "clear; cd $WORK && $BUILD_DIR/grid_editor $GRID; echo \"exit=\$?\""
  wait_for_row 7 'ENTER NEW MESSAGE'
  same_as_grid "$term: the first screen"

  repeat 2 NPage
  key PPage
  same_as_grid "$term: paging"

  repeat 5 Down
  repeat 20 Right
  type_text 'inserted words '
  same_as_grid "$term: typing into the middle of a line"

  repeat 6 BSpace
  repeat 4 DC
  same_as_grid "$term: deleting in the middle of a line"

  key End
  type_text ' and this sentence runs on past the right margin, so that the editor wraps it'
  same_as_grid "$term: typing past the margin"

  key Home
  repeat 10 Right
  key Enter
  repeat 3 Down
  key Home
  key BSpace
  same_as_grid "$term: splitting and joining lines"

  repeat 3 C-y
  repeat 2 C-t
  key IC
  type_text 'OVERWRITTEN'
  key IC
  same_as_grid "$term: deleting lines and words, overwriting"

  repeat 30 Down
  type_text 'x'
  repeat 12 Up
  repeat 8 Left
  type_text 'yz'
  same_as_grid "$term: moving line by line"

  repeat 3 NPage
  type_text 'more text at the end of a page '
  repeat 5 PPage
  key C-q
  key c
  repeat 4 C-y
  same_as_grid "$term: the end of the text, and back"
done
finish
