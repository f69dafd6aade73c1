# Reading the demo in the real binary: the arrows, goto, PgDn/PgUp/Home, and Quit giving the
# terminal back.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo
if [[ ! -x $BUILD_DIR/korvane-nodelist ]]; then
  echo "FAIL: $BUILD_DIR/korvane-nodelist is missing; the demo looks up nodes in its nodelist"
  exit 1
fi
(cd "$DEMO" && "$BUILD_DIR/korvane-nodelist" NODELIST.TXT --points POINTS.TXT >/dev/null)

# wait_for_row_change ROW OLD: until that row shows something other than OLD.
wait_for_row_change() {
  local number=$1 old=$2 i
  for ((i = 0; i < 200; i++)); do
    if [[ $(row "$number") != "$old" ]]; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: row $number stayed '$old'"
  screen_text | sed 's/^/  | /'
  exit 1
}

start_shell
run_in_shell "stty -g >$WORK/modes.before"
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""

wait_for_line 'Hit any key to continue'
check "alternate screen while running" "$(pane_value alternate_on)" "1"
tm send-keys -t t Space

# NETMAIL's LASTREAD holds 2: the program opens on message 2.
wait_for_row 1 '^Message #2, '
check_match "separator names the area" "$(row 6)" '^─+Mailarea *$'
check_contains "menu row" "$(row 24)" "Area Change Enter Forw Kill Move Next Prev Quit Reply See > PgUp PgDown Home <n>"
check_match "status row" "$(row 25)" '^\[6:2:1-8\] Yes Tom \? :'

tm send-keys -t t Right
wait_for_row 1 '^Message #3, '
tm send-keys -t t Right
wait_for_row 1 '^Message #5, '  # 4 is missing
tm send-keys -t t Left
wait_for_row 1 '^Message #3, '

tm send-keys -t t -l 8
tm send-keys -t t Enter
wait_for_row 1 '^Message #8, '
first_page=$(row 7)
check_match "page 1 has text" "$first_page" '[A-Za-z]'

tm send-keys -t t PageDown
wait_for_row_change 7 "$first_page"
second_page=$(row 7)
check_match "page 2 has text" "$second_page" '[A-Za-z]'
check_match "header stays" "$(row 1)" '^Message #8, '

tm send-keys -t t Home
wait_for_row 7 "^$(printf '%s' "$first_page" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
tm send-keys -t t PageDown
wait_for_row 7 "^$(printf '%s' "$second_page" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
tm send-keys -t t PageUp
wait_for_row 7 "^$(printf '%s' "$first_page" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
tm send-keys -t t PageUp  # already on page 1: stays there
sleep 0.3
check "PgUp on page 1" "$(row 7)" "$first_page"

tm send-keys -t t q
wait_for_line '^exit=0$'
check "LASTREAD raised to 8" "$(od -An -td2 "$DEMO/NETMAIL/LASTREAD" | tr -d ' ')" "8"

run_in_shell "stty -g >$WORK/modes.after; echo \"modes \$(cmp -s $WORK/modes.before $WORK/modes.after && echo same || echo changed)\""
wait_for_line '^modes (same|changed)$'
check "terminal modes restored" "$(screen_text | grep -E '^modes ' | tail -1)" "modes same"
check "cursor visible" "$(pane_value cursor_flag)" "1"
check "back on the user's screen" "$(pane_value alternate_on)" "0"

finish
