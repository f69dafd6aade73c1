# The full display in the real binary: messages in UTF-8, LATIN-1, CP866 and unlabelled in one
# area; typing umlauts and Cyrillic in CP437 and CP866; UTF-8 stored with WRITE CHARSET; a UTF-8
# message quoted into a CP866 editor. The stored bytes and their CHRS lines are checked.
source "$(dirname "$0")/lib.sh" "$@"

copy_demo typed full
AREA=$DEMO/ECHO/LOCAL  # area 3 of the demo; its highest message is 7.MSG

# bytes FILE: the text of a message file (after its header, up to its NUL), as od shows it.
bytes() { tail -c +191 "$1" | tr -d '\000' | od -An -c | tr -s ' \n' ' '; }
expected() { printf "$1" | od -An -c | tr -s ' \n' ' '; }

# start_korvane CONFIG-LINES: the demo with these charset lines, in area 3.
start_korvane() {
  sed -i '/CHARSET/d' "$DEMO/KORVANE.CFG"
  printf "$1" >>"$DEMO/KORVANE.CFG"
  run_in_shell "clear; cd $DEMO && $KORVANE; echo \"exit=\$?\""
  past_title
  tm send-keys -t t A
  wait_for_line '^Areanumber:'
  tm send-keys -t t 3 Enter
  wait_for_row 6 'Havelland local chat$'
}

goto() { answer "$1" 1 "^Message #$1, "; }

# new_echo_message SUBJECT: E in the echo area, to All, up to the editor.
new_echo_message() {
  tm send-keys -t t E
  wait_for_row 4 '^To  :'
  answer 'all' 4 '^To  : all$'
  answer "$1" 25 '^Yes Tom \? :'
  tm send-keys -t t Enter
  wait_for_row 7 'ENTER NEW MESSAGE'
}

# save_as FILE: F2, then back on the reading screen once FILE is written.
save_as() {
  tm send-keys -t t F2
  wait_for_file "$1"
  wait_for_row 1 '^Message #[0-9]+, '
}

quit_korvane() {
  tm send-keys -t t q
  wait_for_line '^exit=0$'
  run_in_shell clear
  wait_for_line '^ready\$'
}

start_shell

# Reading: every message through its own charset.
start_korvane 'CHARSET CP437\r\n'
goto 4
check "UTF-8 sender" "$(row 3)" "From: Jürgen Weiß"
check "UTF-8 subject" "$(row 5)" "Subj: Grüße aus Potsdam"
check "UTF-8 text" "$(row 7)" "Grüße aus Potsdam!"
check "a long word broken, not cut" "$(row 11)" "m&ansicht=gross&seite=1&auswahl=alle"
check "tabs" "$(row 13)" "Gerät   Preis   Verkäufer"
goto 5
check "LATIN-1 text" "$(row 9)" "wer fährt am Sonntag mit nach Köthen? Abfahrt 9 Uhr am Bahnhof,"
goto 6
check "CP866 subject" "$(row 5)" "Subj: Привет из Москвы"
check "CP866 text" "$(row 7)" "Привет всем!"
goto 7
check "unlabelled, LF alone" "$(row 8)" "feed alone, and the full display still shows them one per row."
goto 3
check "CP437 text" "$(row 8)" "»Goldener Löwe«, as usual. ── Matthias"

# Typing in CP437: the umlauts become CP437 bytes, Cyrillic is refused.
new_echo_message 'Grüße'
tm send-keys -t t -l 'Grüße Привет'
wait_for_row 8 '^Grüße '
save_as "$AREA/8.MSG"
check "stored in CP437" "$(bytes "$AREA/8.MSG")" "$(expected '\001CHRS: CP437 2\r\nGr\201\341e \r\n')"
check "subject in CP437" "$(dd if="$AREA/8.MSG" bs=1 skip=72 count=5 2>/dev/null | od -An -c | tr -s ' \n' ' ')" \
  "$(expected 'Gr\201\341e')"
quit_korvane

# A UTF-8 message quoted into a CP866 editor, and Cyrillic typed there.
start_korvane 'CHARSET CP866\r\n'
goto 4
check "UTF-8 through a CP866 setup" "$(row 7)" "Grüße aus Potsdam!"
tm send-keys -t t '>'
wait_for_line '^ENTER='
tm send-keys -t t Enter
wait_for_row 25 '^Yes Tom \? :'
tm send-keys -t t Enter
wait_for_row 7 'REPLY A MESSAGE'
wait_for_line '^ > Gr\?\?e aus Potsdam!'
tm send-keys -t t -l 'Привет'
wait_for_row 8 '^Привет'
save_as "$AREA/9.MSG"
check_contains "reply stored in CP866" "$(bytes "$AREA/9.MSG")" \
  "$(expected '\001CHRS: CP866 2\r\n\217\340\250\242\245\342 > Gr??e aus Potsdam!\r\n')"
quit_korvane

# WRITE CHARSET UTF-8: typed in CP437, stored in UTF-8.
start_korvane 'CHARSET CP437\r\nWRITE CHARSET UTF-8\r\n'
new_echo_message 'Grüße'
tm send-keys -t t -l 'Grüße'
wait_for_row 8 '^Grüße'
save_as "$AREA/10.MSG"
check "stored in UTF-8" "$(bytes "$AREA/10.MSG")" "$(expected '\001CHRS: UTF-8 4\r\nGr\303\274\303\237e\r\n')"
tm send-keys -t t 10 Enter
wait_for_row 1 '^Message #10, '
check "read back" "$(row 7)" "Grüße"
quit_korvane
finish
