# Shared by the terminal tests: a private tmux server at 80x25 running a plain shell, and helpers
# that wait for the screen instead of sleeping.
#   usage in a test: source "$(dirname "$0")/lib.sh" "$@"
set -euo pipefail

KORVANE=$1
SOURCE_DIR=$2
BUILD_DIR=$3
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null; then
  echo "FAIL: tmux is not installed (.ci/run installs it)"
  exit 1
fi

WORK=$(mktemp -d)
SOCKET=$WORK/tmux.socket  # a private tmux server, gone with the work folder
FAILURES=0
trap 'tmux -S "$SOCKET" kill-server 2>/dev/null || true; rm -rf "$WORK" 2>/dev/null || true' EXIT

tm() { tmux -S "$SOCKET" "$@"; }

# start_shell [TERM] [WIDTH] [HEIGHT]: a session "t" whose pane runs a bare interactive shell.
start_shell() {
  local term=${1:-tmux-256color} width=${2:-80} height=${3:-25}
  tm kill-server 2>/dev/null || true
  cat >"$WORK/tmux.conf" <<CONF
set -g default-terminal "$term"
set -g status off
set -g history-limit 2000
CONF
  tm -f "$WORK/tmux.conf" new-session -d -s t -x "$width" -y "$height" \
    "env -i PATH=\"$PATH\" HOME=\"$WORK\" HISTFILE=/dev/null TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='ready\$ ' bash --norc --noprofile -i"
  wait_for_line 'ready\$'
}

screen_text() { tm capture-pane -p -t t; }

# wait_for_line REGEX [SECONDS]: until some row of the pane matches.
wait_for_line() {
  local pattern=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen_text | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: timed out waiting for /$pattern/; the screen was:"
  screen_text | sed 's/^/  | /'
  exit 1
}

# wait_for_row ROW REGEX [SECONDS]: until that row of the pane matches.
wait_for_row() {
  local number=$1 pattern=$2 limit=${3:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if row "$number" | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: timed out waiting for row $number to match /$pattern/; the screen was:"
  screen_text | sed 's/^/  | /'
  exit 1
}

# settle_row ROW TEXT [SECONDS]: gives a row that is being drawn time to become TEXT; returns
# either way, for a check to report.
settle_row() {
  local number=$1 text=$2 limit=${3:-2} i
  for ((i = 0; i < limit * 20; i++)); do
    [[ $(row "$number") == "$text" ]] && return 0
    sleep 0.05
  done
  return 0
}

# settle_pane NAME VALUE [SECONDS]: the same for a tmux pane value (cursor_x, alternate_on, ...).
settle_pane() {
  local name=$1 value=$2 limit=${3:-2} i
  for ((i = 0; i < limit * 20; i++)); do
    [[ $(pane_value "$name") == "$value" ]] && return 0
    sleep 0.05
  done
  return 0
}

# wait_for_file FILE [SECONDS]
wait_for_file() {
  local file=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if [[ -s $file ]]; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: timed out waiting for $file"
  exit 1
}

# copy_demo [typed] [full]: a copy of the demo point with the program's data files in $DEMO, for
# the test to change; with "typed", addresses are typed rather than looked up in the nodelist. The
# copy is a classic point (no POINT ADDRESS): the saved bytes the tests compare hold no clock-made
# MSGID; it reads the classic way too, unless "full" keeps the demo's CHARSET line.
copy_demo() {
  DEMO=$WORK/demo
  cp -r "$SOURCE_DIR/demo" "$DEMO"
  cp "$SOURCE_DIR/data/KORVAERR.MSG" "$SOURCE_DIR/data/KORVAED.TLT" "$DEMO/"
  sed -i '/^POINT ADDRESS/d; /^ORIGIN/d' "$DEMO/KORVANE.CFG"
  if [[ " $* " == *" typed "* ]]; then sed -i '/NODESEARCH/d' "$DEMO/KORVANE.CFG"; fi
  if [[ " $* " != *" full "* ]]; then sed -i '/CHARSET/d' "$DEMO/KORVANE.CFG"; fi
}

# past_title: from the title screen of a starting korvane to the demo's first message.
past_title() {
  wait_for_line 'Hit any key to continue'
  tm send-keys -t t Space
  wait_for_row 1 '^Message #2, '
}

# answer TEXT ROW PATTERN: TEXT typed as it stands and Enter, then a wait for ROW to match PATTERN.
answer() {
  tm send-keys -t t -l "$1"
  tm send-keys -t t Enter
  wait_for_row "$2" "$3"
}

# enter_header SUBJECT: E in the demo's net mail area, then a typed addressee, address and
# subject, up to the attribute menu.
enter_header() {
  tm send-keys -t t E
  wait_for_row 4 '^To  :'
  answer 'ann other' 4 '^To  : ann other on$'
  answer '2426/5.3' 4 '^To  : ann other on 2426/5.3, Point under$'
  answer "$1" 25 '^Yes Tom \? :'
}

# new_message SUBJECT: the header, then Enter at the menu, into the editor of the new message.
new_message() {
  enter_header "$1"
  tm send-keys -t t Enter
  wait_for_row 7 'ENTER NEW MESSAGE'
}

row() { screen_text | sed -n "${1}p"; }
pane_value() { tm display-message -p -t t "#{$1}"; }

# check LABEL ACTUAL EXPECTED: records a failure and goes on, so that one run shows them all.
check() {
  if [[ $2 == "$3" ]]; then return 0; fi
  echo "FAIL: $1"
  echo "  expected: $3"
  echo "  actual:   $2"
  FAILURES=$((FAILURES + 1))
}

# run_in_shell COMMAND: types a command line into the pane's shell.
run_in_shell() { tm send-keys -t t -l "$1"; tm send-keys -t t Enter; }

finish() {
  if ((FAILURES > 0)); then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "PASS"
}

# style_before LABEL: the colours and attributes in effect where LABEL starts on the pane, read
# from the escape sequences of capture-pane -e: "fg=N bg=N" (def: the terminal's default), then
# " bold" and " reverse" when set.
style_before() {
  tm capture-pane -p -e -t t | awk -v label="$1" '
    function colour(code) { return code }
    function apply(params,   n, p, i, code) {
      n = split(params, p, ";")
      if (n == 0) { n = 1; p[1] = 0 }
      for (i = 1; i <= n; i++) {
        code = p[i] + 0
        if (code == 0) { fg = "def"; bg = "def"; bold = 0; rev = 0 }
        else if (code == 1) bold = 1
        else if (code == 7) rev = 1
        else if (code == 22) bold = 0
        else if (code == 27) rev = 0
        else if (code >= 30 && code <= 37) fg = code - 30
        else if (code >= 90 && code <= 97) fg = code - 90 + 8
        else if (code == 39) fg = "def"
        else if (code >= 40 && code <= 47) bg = code - 40
        else if (code >= 100 && code <= 107) bg = code - 100 + 8
        else if (code == 49) bg = "def"
        else if ((code == 38 || code == 48) && p[i + 1] == 5) {
          if (code == 38) fg = p[i + 2] + 0; else bg = p[i + 2] + 0
          i += 2
        }
      }
    }
    function report() {
      printf "fg=%s bg=%s%s%s\n", fg, bg, bold ? " bold" : "", rev ? " reverse" : ""
      found = 1
      exit
    }
    BEGIN { fg = "def"; bg = "def"; bold = 0; rev = 0 }
    {
      n = split($0, parts, "\033")
      if (index(parts[1], label)) report()
      for (i = 2; i <= n; i++) {
        text = parts[i]
        if (match(text, /^\[[0-9;]*m/)) {
          apply(substr(text, 2, RLENGTH - 2))
          text = substr(text, RLENGTH + 1)
        }
        if (index(text, label)) report()
      }
    }
    END { if (!found) print "not found" }'
}

# check_match LABEL ACTUAL REGEX
check_match() {
  if [[ $2 =~ $3 ]]; then return 0; fi
  echo "FAIL: $1"
  echo "  expected to match: $3"
  echo "  actual:            $2"
  FAILURES=$((FAILURES + 1))
}

# check_contains LABEL TEXT PART
check_contains() {
  if [[ $2 == *"$3"* ]]; then return 0; fi
  echo "FAIL: $1"
  echo "  expected to contain: $3"
  echo "  in:"
  sed 's/^/  | /' <<<"$2"
  FAILURES=$((FAILURES + 1))
}
