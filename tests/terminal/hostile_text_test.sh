# Messages from strangers cannot drive the terminal: headers and texts full of escape sequences and
# of every byte 1..255 (names of 36 bytes without NUL, subjects of 72) reach the terminal only as
# glyphs, one per byte, and the bytes the program sends hold no control sequence but those of the
# terminal library (no title, no bell, no query, no reset, no 8-bit controls).
source "$(dirname "$0")/lib.sh" "$@"

if ! command -v perl >/dev/null; then
  echo "FAIL: perl is not installed (it builds the fixture and reads the recorded output)"
  exit 1
fi

POINT=$WORK/point
mkdir -p "$POINT/MAIL" "$POINT/ECHO"
cp "$SOURCE_DIR/data/KORVAERR.MSG" "$POINT/"
printf 'POINT USERNAME Tom Gardner\r\nDIRECTORY MAIL MAIL/\r\nPOINT NET 2426\r\nPOINT NODE 100\r\nBOSS NET 2426\r\nBOSS NODE 100\r\n' \
  >"$POINT/KORVANE.CFG"
printf 'ECHO/ Echo area\r\n' >"$POINT/KORVANE.ARE"
printf '\001\000' >"$POINT/MAIL/LASTREAD"

# Message files: from, to, subject and date exactly filling their fields (no NUL), then the text.
(cd "$POINT" && perl -e '
  use strict;
  sub bytes { join "", map { chr } @_ }
  sub message {
    my ($file, $from, $to, $subject, $date, $text) = @_;
    die "field length" unless length($from) == 36 && length($to) == 36 && length($subject) == 72 && length($date) == 20;
    # times read, dest node, orig node, cost, orig net, dest net, 8 unused bytes, reply, attributes, next
    my $numbers = pack("v6 a8 v3", 0, 100, 1, 0, 2426, 2426, "", 0, 0, 0);
    open(my $out, ">:raw", $file) or die "$file: $!";
    print $out $from, $to, $subject, $date, $numbers, $text, "\0";
    close($out);
  }
  my $escapes = "\e]2;PWNED\a\e[2J\e[31mRED\ec\e[6n\e[?1049l\eP1q\e\\\x9b" . "31m\e[>c\e[21t";
  my $all = bytes(2 .. 255);     # byte 1 would make the line a hidden kludge line
  $all =~ s/[\x0a\x0d\x8d]//g;  # line ends and soft returns would only cut it into lines
  # 1: bytes 1..144 in the header; 2: bytes 145..255 and escapes; 3: escapes everywhere.
  message("MAIL/1.MSG", bytes(1 .. 36), bytes(37 .. 72), bytes(73 .. 144), " 1 May 87  12:00:00 ",
          "Every byte:\r\n$all\r\nEscapes: $escapes end");
  message("MAIL/2.MSG", bytes(145 .. 180), bytes(181 .. 216), bytes(217 .. 255) . substr($escapes x 2, 0, 33),
          "\e[6n\e]0;X\a\ec\e[2J\e[H!", "\x01PID: \e]2;KLUDGE\a\r\nText $escapes");
  message("MAIL/3.MSG", substr("\e]2;OWNED-TITLE\a" x 3, 0, 36), substr("\e[?1049l\e[H\e[2J" x 3, 0, 36),
          substr($escapes x 3, 0, 72), substr("\e[5n\e[c" x 3, 0, 20), "$escapes\r\n" x 30);
') || { echo "FAIL: cannot build the fixture"; exit 1; }

# A title file holding escape sequences and control bytes: the title screen shows them as glyphs.
printf 'KORVANE \033]2;TITLE-PWNED\033\\\033[2J\033c title\r\n\001\002\003\004\005\006 end\r\n' \
  >"$POINT/KORVAED.TLT"

# glyphs FIRST LAST: the glyphs of the bytes FIRST..LAST.
glyphs() {
  local text="" byte
  for ((byte = $1; byte <= $2; byte++)); do text+=${GLYPH_ROWS[byte / 64]:byte % 64:1}; done
  printf '%s' "$text"
}
# field_glyphs FILE OFFSET LENGTH: the glyphs of those bytes of a file.
field_glyphs() {
  local text="" byte
  for byte in $(od -An -v -tu1 -j "$2" -N "$3" "$1"); do text+=${GLYPH_ROWS[byte / 64]:byte % 64:1}; done
  printf '%s' "$text"
}
# The pane's rows as they are, trailing blanks kept: each must be 80 characters wide.
check_widths() {
  local label=$1 number=0 line
  while IFS= read -r line; do
    number=$((number + 1))
    check "$label: row $number is 80 glyphs wide" "${#line}" "80"
  done < <(tm capture-pane -p -N -t t)
}
trimmed() { sed 's/ *$//' <<<"$1"; }
# check_header N: rows 2 to 5 of message N show each byte of its date, names and subject as a glyph.
check_header() {
  local file=$POINT/MAIL/$1.MSG
  check "$1: date" "$(trimmed "$(row 2)")" "$(trimmed "Date: $(field_glyphs "$file" 144 20)")"
  check "$1: from" "$(row 3)" "From: $(field_glyphs "$file" 0 36) On 2426/1.0,"
  check "$1: to" "$(row 4)" "To  : $(field_glyphs "$file" 36 36) On 2426/100.0,"
  check "$1: subject" "$(trimmed "$(row 5)")" "$(trimmed "Subj: $(field_glyphs "$file" 72 72)")"
}

start_shell
title=$(pane_value pane_title)

# The 256 glyphs in byte order, as the terminal backend draws them (64 a row on rows 1 to 4 of the
# glyphs tool; render_test.sh checks them one by one).
if [[ ! -x $BUILD_DIR/glyphs ]]; then
  echo "FAIL: $BUILD_DIR/glyphs is missing"
  exit 1
fi
run_in_shell "clear; $BUILD_DIR/glyphs; clear"
wait_for_line '^press a key'
GLYPH_ROWS=()
while IFS= read -r line; do GLYPH_ROWS+=("${line:0:64}"); done < <(tm capture-pane -p -N -t t -S 0 -E 3)
tm send-keys -t t q
wait_for_line 'ready\$'
tm pipe-pane -t t -o "cat >>$WORK/output.raw"
# The marks around the run are built by printf, so the echoed command line does not hold them.
run_in_shell "cd $POINT && printf '\\103KORVANE-START\\n' && $KORVANE; printf '\\103KORVANE-END exit=%s\\n' \$?"

wait_for_line 'Hit any key to continue'
esc=$(glyphs 27 27)
check "title: escapes stay text" "$(trimmed "$(row 1)")" "KORVANE $esc]2;TITLE-PWNED$esc\\$esc[2J${esc}c title"
check "title: control bytes are glyphs" "$(trimmed "$(row 2)")" "$(glyphs 1 6) end"
check_widths "title"
tm send-keys -t t Space

wait_for_row 1 '^Message #1, '
check_header 1
check "1: bytes 1..36 are the sender" "$(row 3)" "From: $(glyphs 1 36) On 2426/1.0,"
check "1: subject, bytes 73..144" "$(row 5)" "Subj: $(glyphs 73 144)"
check "1: text" "$(row 7)" "Every byte:"
check_contains "1: the printable bytes of the text" "$(screen_text)" "$(glyphs 33 111)"
check_contains "1: escapes in the text stay text" "$(screen_text)" \
  'Escapes: ]2;PWNED[2J[31mREDc[6n[?1049lP1q\31m[>c[21t end'
check_widths "1"

tm send-keys -t t N
wait_for_row 1 '^Message #2, '
check_header 2
check "2: bytes 145..180 are the sender" "$(row 3)" "From: $(glyphs 145 180) On 2426/1.0,"
check "2: kludge hidden" "$(trimmed "$(row 7)")" 'Text ]2;PWNED[2J[31mREDc[6n[?1049lP1q\31m[>c[21t'
tm send-keys -t t S  # the kludge line shown, its escapes as text
wait_for_row 7 '^☺PID:'
check "2: kludge shown" "$(trimmed "$(row 7)")" "☺PID: ]2;KLUDGE"
check_widths "2"

tm send-keys -t t N
wait_for_row 1 '^Message #3, '
check_header 3
tm send-keys -t t PageDown
sleep 0.3
check_widths "3, page 2"
check "title untouched while running" "$(pane_value pane_title)" "$title"
check "alternate screen while running" "$(pane_value alternate_on)" "1"

tm send-keys -t t q
wait_for_line '^CKORVANE-END exit=0$'
tm pipe-pane -t t  # stop recording
check "title untouched" "$(pane_value pane_title)" "$title"

# What the program sent between the marks: valid UTF-8 without C1 controls, the control bytes of
# cursor movement only, and escape sequences of the kinds a terminal library sends to draw.
verdict=$(perl -e '
  local $/;
  my $raw = <STDIN>;
  my ($sent) = $raw =~ /CKORVANE-START\r?\n(.*)CKORVANE-END/s or do { print "marks not found\n"; exit };
  my $text = $sent;
  utf8::decode($text) or do { print "not valid UTF-8\n"; exit };
  my %bad;
  $bad{sprintf "C1 control U+%04X", ord $1}++ while $text =~ /([\x{80}-\x{9f}])/g;
  my $rest = $text;
  $rest =~ s/\e\[[0-9;?>=!]*[ -\/]*[\@A-HJKLMPSTXZ`bdfghlmr]//g;  # moves, erases, modes, colours
  $rest =~ s/\e[()*+][0-9A-Za-z]//g;                           # character sets
  $rest =~ s/\e[78=>DEM]//g;                                   # save, restore, keypad, index
  $bad{sprintf "sequence ESC %s", $1}++ while $rest =~ /\e(.{0,12})/gs;
  $bad{sprintf "control byte %d", ord $1}++ while $rest =~ /([\x00-\x07\x0b\x0c\x10-\x1a\x1c-\x1f\x7f])/g;
  print map { "$_ (x$bad{$_})\n" } sort keys %bad;
  print "clean\n" unless %bad;
' <"$WORK/output.raw")
check "no foreign control sequence reached the terminal" "$verdict" "clean"
check "the recording holds the glyphs" "$(grep -c '←\]2;PWNED' "$WORK/output.raw")" "1"

finish
