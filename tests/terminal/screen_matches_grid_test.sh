# After a long editing session the terminal shows exactly the cells the program drew. The renderer
# sends only what changed (rows shifted by insert and delete character, erased runs of blanks,
# short cursor moves, the attributes left as the last cell had them); none of these shortcuts may
# leave a wrong glyph or colour behind, on a terminal with sixteen colours, eight, or none.
source "$(dirname "$0")/lib.sh" "$@"

GRID=$WORK/grid
source "$(dirname "$0")/grid_lib.sh"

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

  # A block over short lines and empty ones: only the background of blanks changes there.
  key Home
  key C-k
  key b
  repeat 4 Down
  type_text $'\r\r'
  key C-k
  key k
  same_as_grid "$term: a marked block"
  key C-k
  key h
  same_as_grid "$term: the block hidden again"

  repeat 3 NPage
  type_text 'more text at the end of a page '
  repeat 5 PPage
  key C-q
  key c
  repeat 4 C-y
  same_as_grid "$term: the end of the text, and back"
done
finish
