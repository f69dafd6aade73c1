# The editor in the real binary: the keys of a PC keyboard as a terminal sends them (arrows,
# Home/End, Ins, Del, Backspace, Ctrl-Left/Right, PgUp/PgDn, F-keys), the screen after each group
# of keys, the text of the saved message, and a second message given up with F1.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed
NEW=$DEMO/NETMAIL/9.MSG  # the net mail area's highest message is 8.MSG

key() { tm send-keys -t t "$@"; }
type_text() { tm send-keys -t t -l "$1"; }
# status LINE COLUMN [MODES]: waits for the editor's status row to show them.
status() { wait_for_row 7 "Line:$1 +Col:$2 +${3:-AI INS WW}\$"; }
# text_row ROW TEXT: a text row shows TEXT; column 80 holds the line-end mark.
text_row() { check "$1: row $2" "$(row "$2" | sed -E 's/ *[«.]$//')" "$3"; }
cursor_at() {
  settle_pane cursor_x "$(($2 - 1))"
  settle_pane cursor_y "$(($3 - 1))"
  check "$1: cursor" "$(pane_value cursor_x),$(pane_value cursor_y)" "$(($2 - 1)),$(($3 - 1))"
}

start_shell
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""
past_title
new_message 'Editor keys'
status 1 1
text_row "empty text" 8 ""
text_row "empty text" 9 ""

type_text 'alpha beta gamma'
status 1 17
text_row "typing" 8 "alpha beta gamma"
cursor_at "typing" 17 8

key Home
status 1 1
cursor_at "Home" 1 8
key Right
key Right
status 1 3
key End
status 1 17
key Left
status 1 16
cursor_at "arrows" 16 8

key End
key Enter
type_text 'delta epsilon'
status 2 14
text_row "second line" 9 "delta epsilon"
key Up
status 1 14
cursor_at "Up" 14 8
key Down
status 2 14

key C-Left
status 2 7
key C-Left
status 2 1
key C-Right
status 2 7
cursor_at "Ctrl-Left/Right" 7 9

key IC
status 2 7 'AI     WW'
type_text 'EPS'
status 2 10 'AI     WW'
text_row "overwrite" 9 "delta EPSilon"
key IC
type_text '!'
status 2 11
text_row "insert again" 9 "delta EPS!ilon"

key Home
key DC
status 2 1
text_row "Del" 9 "elta EPS!ilon"
key End
key BSpace
status 2 13
text_row "Backspace" 9 "elta EPS!ilo"
cursor_at "Backspace" 13 9

# Ctrl-J is the editor's ^J (to column 1, from there to the line end), not Enter.
key C-j
status 2 1
key C-j
status 2 13
text_row "Ctrl-J splits no line" 10 ""
key C-Home
status 1 1
key C-End
status 2 13

# Lines 3..40 read L03..L40: 40 lines, the view (17 rows) shows 24..40 with the cursor on row 24.
for ((n = 3; n <= 40; n++)); do
  key Enter
  type_text "$(printf 'L%02d' "$n")"
done
status 40 4
text_row "40 lines" 8 "L24"
text_row "40 lines" 24 "L40"
key PPage
status 24 4
text_row "PgUp" 8 "L08"
text_row "PgUp" 24 "L24"
cursor_at "PgUp" 4 24
key PPage
status 17 4
text_row "PgUp to the top" 8 "alpha beta gamma"
key PPage
status 1 4
cursor_at "PgUp on the first page" 4 8
key NPage
status 17 4
text_row "PgDn" 8 "L17"
text_row "PgDn" 24 "L33"
cursor_at "PgDn" 4 8

# F4 deletes the line; the one below takes its row.
key Down
status 18 4
key F4
status 18 1
text_row "F4" 9 "L19"
cursor_at "F4" 1 9

key F2
wait_for_file "$NEW"
wait_for_row 1 '^Message #2, '
check "subject" "$(dd if="$NEW" bs=1 skip=72 count=11 2>/dev/null)" "Editor keys"
expected=$'\001TOPT 3\r\nalpha beta gamma\r\nelta EPS!ilo\r\n'
for ((n = 3; n <= 40; n++)); do
  ((n == 18)) || expected+=$(printf 'L%02d' "$n")$'\r\n'
done
check "saved text" "$(tail -c +191 "$NEW" | od -An -c | tr -s ' ')" \
  "$(printf '%s\000' "$expected" | od -An -c | tr -s ' ')"

# A second message, given up with F1: nothing is written.
new_message 'Given up'
type_text 'Never mind'
status 1 11
key F1
wait_for_row 6 '^Discard Message \? \[y,N\]:'
key y
wait_for_row 1 '^Message #2, '
check "discarded: no new file" "$(ls "$DEMO/NETMAIL")" "$(printf '%s\n' 1.MSG 2.MSG 3.MSG 5.MSG 6.MSG 8.MSG 9.MSG LASTREAD)"

key q
wait_for_line '^exit=0$'
finish
