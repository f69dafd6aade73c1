# A terminal larger than 80x25 is used whole, and resizing it while the program runs draws the
# screen again at the new size: the editor's pane equals its grid in glyphs and colours at every
# size, a key typed right after a resize is taken, a terminal below 80x25 shows the notice and the
# screen comes back when it grows; the reader's command bar stays on the bottom rows.
source "$(dirname "$0")/lib.sh" "$@"

GRID=$WORK/grid
source "$(dirname "$0")/grid_lib.sh"
NOTICE="Terminal too small: KORVANE needs 80x25"

resize() {
  tm resize-window -t t -x "$1" -y "$2"
  SIZE=$1x$2
}

start_shell tmux-256color 132 43
SIZE=132x43
run_in_shell "clear; cd $WORK && $BUILD_DIR/grid_editor $GRID; echo \"exit=\$?\""
wait_for_row 7 'ENTER NEW MESSAGE'
same_as_grid "132x43: the first screen"
check_match "132x43: text down to row 42" "$(row 42)" '[a-z]'
check "132x43: the bottom row blank" "$(row 43)" ""

key NPage
repeat 3 Down
type_text 'typed at 132 columns '
key C-k
key b
repeat 2 Down
key C-k
key k
same_as_grid "132x43: paging, typing and a block"

resize 200 60
type_text 'after the resize '
same_as_grid "200x60: the key typed right after the resize"

resize 80 25
repeat 2 Up
same_as_grid "back to 80x25"

# At a prompt: the answer typed on both sides of the resize, then the search it asked for.
key C-q
key f
type_text 'ans'
resize 132 43
type_text 'wer'
same_as_grid "132x43: the prompt drawn again with the answer so far"
key Enter
key Enter
same_as_grid "132x43: the search after the prompt"
resize 80 25
same_as_grid "80x25 again"

resize 70 20
wait_for_row 1 "^$NOTICE\$"
check "70x20: the notice alone" "$(screen_text | grep -v '^$')" "$NOTICE"
resize 132 43
same_as_grid "grown back to 132x43: the screen that was there"

# The reader: the text window down to the command bar, which keeps the bottom rows.
copy_demo
sed -i '/NODESEARCH/d' "$DEMO/KORVANE.CFG"
start_shell tmux-256color 132 43
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""
wait_for_line 'Hit any key to continue'
tm send-keys -t t Space
wait_for_row 1 '^Message #2, '
check_match "reader 132x43: the separator across the width" "$(row 6)" "^─{120,}Mailarea *$"
check_contains "reader 132x43: menu on row 42" "$(row 42)" "Area Change Enter Forw Kill"
check_match "reader 132x43: status on row 43" "$(row 43)" '^\[6:2:1-8\] Yes Tom \? :'
check "reader 132x43: cursor on the bottom row" "$(pane_value cursor_y)" "42"

tm send-keys -t t -l 8
tm send-keys -t t Enter
wait_for_row 1 '^Message #8, '
first=$(row 7)
tm send-keys -t t PageDown
wait_for_row 1 '^Message #8, '
settle_pane cursor_y 42
resize 200 60
wait_for_row 59 "Area Change Enter Forw Kill"
check_match "reader 200x60: status on row 60" "$(row 60)" '^\[6:8:1-8\] Yes Tom \? :'
check "reader 200x60: no command bar left on rows 42 and 43" \
  "$(row 42 | grep -c 'Area Change' || true)$(row 43 | grep -c '^\[' || true)" "00"
tm send-keys -t t Home
wait_for_row 7 "^$(printf '%s' "$first" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
tm send-keys -t t q
wait_for_line '^exit=0$'
finish
