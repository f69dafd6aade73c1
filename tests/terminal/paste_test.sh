# Bracketed paste: text pasted into the editor is typed as it stands (indent kept, no auto-indent,
# a long URL whole on its line, no key of it a command), and the terminal's paste mode is off
# again once the program has ended.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed
NEW=$DEMO/NETMAIL/9.MSG
URL="https://example.org/$(printf 'a%.0s' {1..100})"

paste_text() {
  tm set-buffer -b p -- "$1"
  tm paste-buffer -p -d -b p -t t
}

start_shell
# cat -v right after the program, with no shell line editor in between to reset the mode.
run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\"; cat -v"
past_title
new_message 'Pasted'
paste_text $'    indented\n      deeper\nflush left!'
wait_for_row 7 'Line:3 +Col:12 '
check "indent kept" "$(row 8 | sed -E 's/ *[«.]$//')" "    indented"
check "deeper indent kept" "$(row 9 | sed -E 's/ *[«.]$//')" "      deeper"
check "no auto-indent" "$(row 10 | sed -E 's/ *[«.]$//')" "flush left!"
tm send-keys -t t Enter
paste_text "see $URL"
wait_for_row 7 'Line:5 +Col:121 '
check "no wrap error" "$(row 6 | tr -d ' ')" ""
tm send-keys -t t F2
wait_for_file "$NEW"
wait_for_row 1 '^Message #2, '
check "saved text" "$(tail -c +191 "$NEW" | tr '\r\0' '|#')" \
  $'\001'"TOPT 3|"$'\n'"    indented|"$'\n'"      deeper|"$'\n'"flush left!|"$'\n'"see "$'\x8d\n'"$URL|"$'\n'"#"
tm send-keys -t t q
wait_for_line '^exit=0$'

# Back in the terminal, a paste arrives without the marks.
paste_text "after"
tm send-keys -t t Enter C-d
wait_for_line '^ready\$$'
check "paste mode off after the end" "$(screen_text | grep -A1 '^exit=0$' | tail -1)" "after"
finish
