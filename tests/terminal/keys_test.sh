# Every key of the PC keyboard table, sent by tmux as a real terminal sends it, arrives as its
# character and scan code, one keystroke per key.
source "$(dirname "$0")/lib.sh" "$@"

# tmux key | send literally | expected keystroke (as keyecho shows it)
KEYS=(
  "Up||ch=000 scan=48 <Up>"
  "Down||ch=000 scan=50 <Down>"
  "Left||ch=000 scan=4B <Left>"
  "Right||ch=000 scan=4D <Right>"
  "Home||ch=000 scan=47 <Home>"
  "End||ch=000 scan=4F <End>"
  "PPage||ch=000 scan=49 <PgUp>"
  "NPage||ch=000 scan=51 <PgDn>"
  "IC||ch=000 scan=52 <Ins>"
  "DC||ch=000 scan=53 <Del>"
  "C-Left||ch=000 scan=73 <C-Left>"
  "C-Right||ch=000 scan=74 <C-Right>"
  "F1||ch=000 scan=3B <F1>"
  "F2||ch=000 scan=3C <F2>"
  "F3||ch=000 scan=3D <F3>"
  "F4||ch=000 scan=3E <F4>"
  "F5||ch=000 scan=3F <F5>"
  "F6||ch=000 scan=40 <F6>"
  "F7||ch=000 scan=41 <F7>"
  "F8||ch=000 scan=42 <F8>"
  "F9||ch=000 scan=43 <F9>"
  "F10||ch=000 scan=44 <F10>"
  "BSpace||ch=008 scan=0E <BS>"
  "C-h||ch=008 scan=0E <BS>"
  "Enter||ch=013 scan=1C <Enter>"
  "C-j||ch=010 scan=24 ^J"
  "C-Home||ch=000 scan=77 <C-Home>"
  "C-End||ch=000 scan=75 <C-End>"
  "Tab||ch=009 scan=0F <Tab>"
  "Escape||ch=027 scan=01 <Esc>"
  "M-x||ch=000 scan=2D <A-X>"
  "M-a||ch=000 scan=1E <A-A>"
  "C-a||ch=001 scan=1E ^A"
  "C-c||ch=003 scan=2E ^C"
  "C-k||ch=011 scan=25 ^K"
  "C-o||ch=015 scan=18 ^O"
  "C-q||ch=017 scan=10 ^Q"
  "C-s||ch=019 scan=1F ^S"
  "C-u||ch=021 scan=16 ^U"
  "C-v||ch=022 scan=2F ^V"
  "C-z||ch=026 scan=2C ^Z"
  "C-\\||ch=028 scan=2B <#28,43>"
  "a|-l|ch=097 scan=1E a"
  "Z|-l|ch=090 scan=2C Z"
  "Space||ch=032 scan=39"
  "~|-l|ch=126 scan=29 ~"
  "é|-l|ch=130 scan=00 <#130>"
  "ü|-l|ch=129 scan=00 <#129>"
  "─|-l|ch=196 scan=00 <#196>"
)

start_shell
run_in_shell "$BUILD_DIR/keyecho; echo \"exit=\$?\""
wait_for_line '^keyecho: type keys'

count=0
for entry in "${KEYS[@]}"; do
  IFS='|' read -r key literal expected <<<"$entry"
  count=$((count + 1))
  if [[ -n $literal ]]; then tm send-keys -t t -l "$key"; else tm send-keys -t t "$key"; fi
  # Row 3 shows the latest keystroke with its number, so a key that arrived twice or split in
  # two shows up as a wrong number.
  wait_for_row 3 "^#$count "
  settle_row 3 "#$count $expected"
  check "$key" "$(row 3)" "#$count $expected"
done

# Ctrl-C, Ctrl-Z and Ctrl-\ above reached the program as keys instead of stopping it.
tm send-keys -t t -l "@@"
wait_for_line '^exit=0$'
finish
