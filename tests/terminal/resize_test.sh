# A terminal smaller than 80x25 shows a one-line notice instead of a garbled screen; the screen
# comes back whole when it grows, and on a larger terminal the key echo (which draws only 80x25)
# stays at the top left with nothing stale beside or below it.
source "$(dirname "$0")/lib.sh" "$@"

NOTICE="Terminal too small: KORVANE needs 80x25"
TITLE="keyecho: type keys, @@ ends"

resize() { tm resize-window -t t -x "$1" -y "$2"; }

start_shell tmux-256color 60 20
run_in_shell "clear; $BUILD_DIR/keyecho; echo \"exit=\$?\""
wait_for_line "^$NOTICE\$"
check "60x20: the notice alone" "$(screen_text | grep -v '^$')" "$NOTICE"

# Keys typed while the notice shows are dropped: they would act on a screen nobody sees.
tm send-keys -t t -l "a"
sleep 0.3
resize 80 25
wait_for_row 1 "^$TITLE"
tm send-keys -t t -l "c"
wait_for_row 3 '^#1 '
settle_row 3 "#1 ch=099 scan=2E c"
check "80x25: the key typed while too small is gone" "$(row 3)" "#1 ch=099 scan=2E c"
check "80x25: the screen back" "$(row 1)" "$TITLE"
check "80x25: nothing left of the notice" "$(screen_text | grep -c "$NOTICE" || true)" "0"

resize 100 30
tm send-keys -t t -l "b"
wait_for_row 3 '^#2 '
settle_row 24 "#2 ch=098 scan=30 b"
check "100x30: the screen at the top left" "$(row 1)" "$TITLE"
check "100x30: blank below row 25" "$(screen_text | sed -n '26,30p' | tr -d '\n')" ""
check "100x30: blank right of column 80" "$(tm capture-pane -p -N -t t | cut -c81- | tr -d ' \n')" ""

for size in "79 25" "80 24"; do
  resize $size
  wait_for_row 1 "^$NOTICE\$"
  check "${size/ /x}: the notice alone" "$(screen_text | grep -v '^$')" "$NOTICE"
  resize 80 25
  wait_for_row 3 '^#2 '
  settle_row 24 "#2 ch=098 scan=30 b"
  check "back to 80x25 from ${size/ /x}" "$(row 1),$(row 3)" "$TITLE,#2 ch=098 scan=30 b"
done

tm send-keys -t t -l "@@"
wait_for_line '^exit=0$'
finish
