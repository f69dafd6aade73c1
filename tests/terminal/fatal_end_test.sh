# The real program ending on a fatal start-up condition: the terminal is given back and what the
# program wrote last is still readable in it.
source "$(dirname "$0")/lib.sh" "$@"

mkdir "$WORK/empty"  # no configuration file here
start_shell
run_in_shell "stty -g >$WORK/modes.before"
run_in_shell "clear; cd $WORK/empty && $KORVANE; echo \"exit=\$?\"; stty -g >$WORK/modes.after"
wait_for_line '^exit='
check "exit code" "$(screen_text | grep '^exit=')" "exit=3"
check_match "the message is left readable" "$(screen_text | grep -v '^$' | head -1)" \
  "^! [0-9]{2}:[0-9]{2}:[0-9]{2} Can't open Korvanes Parameter File: KORVANE\.CFG !\$"
wait_for_file "$WORK/modes.after"
check "terminal modes" "$(cmp -s "$WORK/modes.before" "$WORK/modes.after" && echo same || echo changed)" "same"
check "cursor visible" "$(pane_value cursor_flag)" "1"
check "back on the user's screen" "$(pane_value alternate_on)" "0"
finish
