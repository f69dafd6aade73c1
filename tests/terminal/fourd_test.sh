# A 4D point in the real binary: the netmail it writes carries the zones, the points, a MSGID whose
# serial is the time in seconds (UTC) and the terminal's time zone (TZ without summer time, 3 hours
# west of Greenwich), and the header date in the standard form.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed
printf 'POINT ADDRESS 2:2426/100.7\r\n' >>"$DEMO/KORVANE.CFG"
NEW=$DEMO/NETMAIL/9.MSG

start_shell
run_in_shell "clear; cd $DEMO && TZ=XYZ3 $KORVANE; echo \"exit=\$?\""
past_title

tm send-keys -t t E
wait_for_row 4 '^To  :'
answer 'ann other' 4 '^To  : ann other on$'
answer '1:234/567.3' 4 '^To  : ann other on 1:234/567.3, Point under$'
check "own address" "$(row 3)" "From: Tom Gardner on 2:2426/100.7,"
answer 'Zone test' 25 '^Yes Tom \? :'
tm send-keys -t t Enter
wait_for_row 7 'ENTER NEW MESSAGE'
tm send-keys -t t -l 'Hello'
tm send-keys -t t F2
wait_for_file "$NEW"
wait_for_row 1 '^Message #2, '

date_field=$(dd if="$NEW" bs=1 skip=144 count=19 2>/dev/null)
if ! [[ $date_field =~ ^[0-3][0-9]\ [A-Z][a-z]{2}\ [0-9]{2}\ \ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]]; then
  check "date field" "$date_field" "DD Mon YY  HH:MM:SS"
fi
text=$(tail -c +191 "$NEW" | tr '\001\r\n\000' '^|/#')
lines='^\^INTL 1:234/567 2:2426/100\|/\^TOPT 3\|/\^FMPT 7\|/\^MSGID: 2:2426/100\.7 ([0-9a-f]{8})\|/\^TZUTC: -0300\|/Hello\|/#$'
if [[ $text =~ $lines ]]; then
  serial=$((16#${BASH_REMATCH[1]}))
  now=$(date +%s)
  if ((serial < now - 120 || serial > now + 5)); then check "MSGID serial near the time in seconds" "$serial" "$now"; fi
else
  check "control lines" "$text" "$lines"
fi

tm send-keys -t t q
wait_for_line '^exit=0$'
finish
