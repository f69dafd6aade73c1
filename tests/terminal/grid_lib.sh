# For the tests that run grid_editor: the pane compared with the grid the program presented, in
# glyphs and in colours. Needs GRID (the grid file) and SIZE (the pane's COLUMNSxROWS).
grid_text() { sed -n '2,/^styles$/p' "$GRID" 2>/dev/null | sed '$d; s/ *$//'; }
grid_styles() { sed '1,/^styles$/d' "$GRID" 2>/dev/null; }
pane_text() { screen_text | sed 's/ *$//'; }
pane_styles() { tm capture-pane -p -e -N -t t | "$BUILD_DIR/pane_cells" "${SIZE%x*}" "${SIZE#*x}"; }
SENT=0  # keystrokes sent to the program
SIZE=80x25

# same_as_grid LABEL: once the program has taken every key sent and presented the screen after
# them at the pane's size, the pane shows that grid, glyphs and colours alike.
same_as_grid() {
  local i
  for ((i = 0; i < 200; i++)); do
    if [[ $(head -1 "$GRID" 2>/dev/null) == "keys $SENT size $SIZE" ]]; then
      [[ $(pane_text) == "$(grid_text)" && $(pane_styles) == "$(grid_styles)" ]] && return 0
    fi
    sleep 0.05
  done
  echo "FAIL: $1: the terminal differs from the grid after $SENT keys at $SIZE ($(head -1 "$GRID"); < grid, > terminal)"
  diff <(grid_text) <(pane_text) | sed 's/^/  /' | head -20
  diff <(grid_styles) <(pane_styles) | sed 's/^/  /' | head -10
  FAILURES=$((FAILURES + 1))
}

key() {
  tm send-keys -t t "$@"
  SENT=$((SENT + $#))
}
type_text() {
  tm send-keys -t t -l "$1"
  SENT=$((SENT + ${#1}))
}
repeat() {
  local times=$1 i
  shift
  for ((i = 0; i < times; i++)); do key "$@"; done
}
