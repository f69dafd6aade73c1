# Every byte shows as its single-column glyph, the attributes become colours (or bold and reverse
# without colour), escape sequences in a text stay text, and the last screen is left readable.
source "$(dirname "$0")/lib.sh" "$@"

# The 256 glyphs in byte order, 64 a row, as glyphs' rows 1 to 4 show them.
mapfile -t GLYPH_ROWS <<'ROWS'
 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !"#$%&'()*+,-./0123456789:;<=>?
@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂
ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
ROWS
GLYPH_ROWS[3]+=$'\u00a0'  # byte 255, a no-break space
HOSTILE_ROW='←]2;HACKED•←[2J←[31mRED←c←[?1049l¢31m end'
LAST_ROW="press a key$(printf '%68s' '')#"

# terminal type; label=style regex; ...
STYLES=(
  "tmux-256color;A07=^fg=7 bg=0$;A0E=^fg=11 bg=0$;A0F=^fg=15 bg=0$;A70=^fg=0 bg=7$;A0B=^fg=14 bg=0$;A30=^fg=0 bg=6$;A1F=^fg=15 bg=4$;A4E=^fg=11 bg=1$"
  "screen;A07=^fg=7 bg=0$;A0E=^fg=3 bg=0 bold$;A0F=^fg=7 bg=0 bold$;A70=^fg=0 bg=7$;A0B=^fg=6 bg=0 bold$;A30=^fg=0 bg=6$;A1F=^fg=7 bg=4 bold$;A4E=^fg=3 bg=1 bold$"
  "vt100;A07=^fg=def bg=def$;A0E=^fg=def bg=def bold$;A0F=^fg=def bg=def bold$;A70=^fg=def bg=def reverse$;A0B=^fg=def bg=def bold$;A30=^fg=def bg=def reverse$;A1F=^fg=def bg=def bold reverse$;A4E=^fg=def bg=def bold reverse$"
)

for entry in "${STYLES[@]}"; do
  IFS=';' read -r -a fields <<<"$entry"
  term=${fields[0]}
  start_shell "$term"
  title=$(pane_value pane_title)
  alternate=$(pane_value alternate_on)  # what the shell had
  run_in_shell "$BUILD_DIR/glyphs; echo \"exit=\$?\""
  wait_for_line '^press a key'
  ours_apart=$(pane_value alternate_on)  # 0: a terminal without an alternate screen

  for r in 0 1 2 3; do check "$term: glyph row $((r + 1))" "$(row $((r + 1)))" "${GLYPH_ROWS[r]}"; done
  check "$term: escape sequences shown as text" "$(row 8)" "$HOSTILE_ROW"
  check "$term: bottom-right cell" "$(row 25)" "$LAST_ROW"
  check "$term: title untouched" "$(pane_value pane_title)" "$title"
  settle_pane cursor_y 9
  check "$term: cursor column,row" "$(pane_value cursor_x),$(pane_value cursor_y)" "4,9"
  check "$term: cursor visible" "$(pane_value cursor_flag)" "1"
  for style in "${fields[@]:1}"; do
    label=${style%%=*}
    check_match "$term: style of $label" "$(style_before "$label")" "${style#*=}"
  done

  tm send-keys -t t q
  wait_for_line '^exit=0$'
  check "$term: alternate screen left" "$(pane_value alternate_on)" "$alternate"
  # The last screen's text is left behind in the shell's terminal, trailing blanks trimmed.
  # (A terminal without an alternate screen still shows it as it was.)
  history=$(tm capture-pane -p -t t -S - -E -)
  for r in 0 1 2; do check_contains "$term: left-behind glyph row $((r + 1))" "$history" "${GLYPH_ROWS[r]}"; done
  if [[ $ours_apart == 1 ]]; then
    check_contains "$term: left-behind glyph row 4, no-break space trimmed" "$history" "${GLYPH_ROWS[3]%$'\u00a0'}"$'\n\n'"A07"
  fi
  check_contains "$term: left-behind hostile row" "$history" $'\n'"$HOSTILE_ROW"$'\n'
  check_contains "$term: left-behind last row" "$history" $'\n'"$LAST_ROW"$'\n'"exit=0"
  check "$term: title untouched after the end" "$(pane_value pane_title)" "$title"
done
finish
