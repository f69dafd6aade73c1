# Nothing typed is lost: a hangup or a termination while the editor holds text writes the text to
# KORVANE.SAV in the form ^K W writes, gives the terminal back and ends the program.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed

# open_editor SUBJECT: from the title screen of a starting korvane to the editor of a new message.
open_editor() {
  past_title
  new_message "$1"
}

start_shell
run_in_shell "stty -g >$WORK/modes.before"

# A message typed into the editor, then the signal; the text as the file must hold it.
for signal in HUP:129 TERM:143; do
  name=${signal%%:*}
  rm -f "$DEMO/KORVANE.SAV" "$WORK/pid"
  run_in_shell "clear; cd $DEMO && sh -c 'echo \$\$ >$WORK/pid; exec $KORVANE'; echo \"exit=\$?\""
  open_editor "Signal $name"
  tm send-keys -t t -l "Typed before the $name"
  tm send-keys -t t Enter
  tm send-keys -t t -l 'second line é'
  wait_for_row 9 '^second line é'

  kill -"$name" "$(cat "$WORK/pid")"
  wait_for_line "^exit=${signal##*:}\$"
  check "SIG$name: KORVANE.SAV" "$(od -An -c "$DEMO/KORVANE.SAV" 2>/dev/null | tr -s ' ')" \
    "$(printf 'Typed before the %s\r\nsecond line \202\032\032' "$name" | od -An -c | tr -s ' ')"
  check_contains "SIG$name: where the text went" "$(screen_text)" \
    "KORVANE: the text being edited was saved to KORVANE.SAV"
  check "SIG$name: no new message" "$(ls "$DEMO/NETMAIL" | grep -c '^9\.')" "0"

  run_in_shell "stty -g >$WORK/modes.after; echo \"modes \$(cmp -s $WORK/modes.before $WORK/modes.after && echo same || echo changed)\""
  wait_for_line '^modes (same|changed)$'
  check "SIG$name: terminal modes" "$(screen_text | grep -E '^modes ' | tail -1)" "modes same"
  check "SIG$name: cursor visible" "$(pane_value cursor_flag)" "1"
  check "SIG$name: back on the user's screen" "$(pane_value alternate_on)" "0"
done

# Read back with ^K R into a new message: the lines return as they were typed.
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""
open_editor 'Recovered'
tm send-keys -t t C-k r
wait_for_row 6 'Read file:'
tm send-keys -t t -l 'KORVANE.SAV'
tm send-keys -t t Enter
wait_for_row 8 '^Typed before the TERM'
check_match "read back: line 2" "$(row 9)" "^second line é +«$"
tm send-keys -t t F1
wait_for_row 6 '^Discard Message \? \[y,N\]:'
tm send-keys -t t y
wait_for_row 1 '^Message #2, '
tm send-keys -t t q
wait_for_line '^exit=0$'

finish
