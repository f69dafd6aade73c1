# Writing a message in the real binary: Enter, the header prompts, the editor with F1 (answered
# no) and F2, and the message file that results.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed
NEW=$DEMO/NETMAIL/9.MSG  # the net mail area's highest message is 8.MSG

start_shell
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""
past_title

enter_header 'Terminal test'
check "attribute menu" "$(row 24)" "Priv Crash Fileatt Hold Kill/sent FileReq Updatereq GoEdit Quit"
tm send-keys -t t Enter

wait_for_row 7 'ENTER NEW MESSAGE'
tm send-keys -t t -l 'Hello from a terminal'
wait_for_row 8 '^Hello from a terminal'
tm send-keys -t t F1
wait_for_row 6 '^Discard Message \? \[y,N\]:'
tm send-keys -t t n
wait_for_row 6 '^$'
tm send-keys -t t F2
wait_for_file "$NEW"
wait_for_row 1 '^Message #2, '

check "addressee" "$(dd if="$NEW" bs=1 skip=36 count=9 2>/dev/null)" "Ann Other"
check "subject" "$(dd if="$NEW" bs=1 skip=72 count=13 2>/dev/null)" "Terminal test"
check "local bit" "$(od -An -tu2 -j186 -N2 "$NEW" | tr -d ' ')" "256"
check "text" "$(tail -c +191 "$NEW" | od -An -c | tr -s ' ')" \
  "$(printf '\001TOPT 3\r\nHello from a terminal\r\n\000' | od -An -c | tr -s ' ')"

tm send-keys -t t q
wait_for_line '^exit=0$'
finish
