# Every way out gives the terminal back as it was: the modes, the cursor, the user's screen. On
# SIGTERM and SIGHUP the emergency save runs first.
source "$(dirname "$0")/lib.sh" "$@"

TITLE="keyecho: type keys, @@ ends"

start_shell
run_in_shell "stty -g >$WORK/modes.before"

# expect_restored LABEL: the shell's terminal after the program is the one it had before.
expect_restored() {
  run_in_shell "stty -g >$WORK/modes.after; echo \"modes \$(cmp -s $WORK/modes.before $WORK/modes.after && echo same || echo changed)\""
  wait_for_line '^modes (same|changed)$'
  check "$1: terminal modes" "$(screen_text | grep -E '^modes ' | tail -1)" "modes same"
  check "$1: cursor visible" "$(pane_value cursor_flag)" "1"
  check "$1: back on the user's screen" "$(pane_value alternate_on)" "0"
}

# start_keyecho: keyecho in the pane, with its pid in $WORK/pid and the emergency save marker
# in $WORK/saved.
start_keyecho() {
  rm -f "$WORK/pid" "$WORK/saved"
  run_in_shell "clear; $BUILD_DIR/keyecho --hook $WORK/saved --pid-file $WORK/pid; echo \"exit=\$?\""
  wait_for_file "$WORK/pid"
  wait_for_line '^keyecho: type keys'
  check "alternate screen while running" "$(pane_value alternate_on)" "1"
}

# Ending normally.
start_keyecho
tm send-keys -t t -l "abc@@"
wait_for_line '^exit=0$'
check "normal end: no emergency save" "$([[ -e $WORK/saved ]] && echo saved || echo none)" "none"
expect_restored "normal end"
# Line editing and echo of the terminal itself (no shell line editor in between) work again.
# (The keys wait for the clear, which would otherwise wipe what the terminal echoed of them.)
run_in_shell "clear; echo cat-started; cat"
wait_for_line '^cat-started$'
tm send-keys -t t -l "echo-checx"
tm send-keys -t t BSpace k Enter C-d
wait_for_line '^ready\$$'
check "normal end: cat echoes and erases" "$(row 2),$(row 3)" "echo-check,echo-check"

# Termination and hangup: emergency save, then exit with 128 + the signal.
for signal in TERM:143 HUP:129 INT:130; do
  name=${signal%%:*}
  start_keyecho
  kill -"$name" "$(cat "$WORK/pid")"
  wait_for_line "^exit=${signal##*:}\$"
  check "SIG$name: emergency save" "$(cat "$WORK/saved" 2>/dev/null || echo missing)" "saved"
  expect_restored "SIG$name"
done

# Stopped from outside, the program gives the terminal back; brought back, it redraws its screen
# whole and reads keys again.
start_keyecho
tm send-keys -t t -l "ab"
wait_for_row 3 '^#2 '
kill -TSTP "$(cat "$WORK/pid")"
wait_for_line 'Stopped'
expect_restored "stopped"
run_in_shell "clear; fg"
wait_for_row 3 '^#2 '
settle_row 24 "#2 ch=098 scan=30 b"
check "resumed: the screen redrawn" "$(row 1),$(row 3),$(row 23)" "$TITLE,#2 ch=098 scan=30 b,#1 ch=097 scan=1E a"
check "resumed: alternate screen again" "$(pane_value alternate_on)" "1"
tm send-keys -t t -l "c"
wait_for_row 3 '^#3 '
settle_row 3 "#3 ch=099 scan=2E c"
check "resumed: keys read again" "$(row 3)" "#3 ch=099 scan=2E c"
tm send-keys -t t -l "@@"
wait_for_line '^ready\$$'
expect_restored "ended after resuming"

# A crash still restores the terminal before the default action ends the program.
start_keyecho
kill -SEGV "$(cat "$WORK/pid")"
wait_for_line '^exit=139$'
expect_restored "SIGSEGV"

finish
