# --help and --version answer on standard output and exit 0, without a terminal.
source "$(dirname "$0")/lib.sh" "$@"

help=$("$KORVANE" --help </dev/null 2>&1) && status=0 || status=$?
check "--help: exit code" "$status" "0"
check "--help: usage first" "$(head -1 <<<"$help")" "Usage: korvane [CONFIGURATION-FILE]"
for keyword in "POINT USERNAME" "DIRECTORY MAIL" "EDITOR RIGHTMARGIN" "POINT ADDRESS" "ORIGIN" "KORVANE.ARE" "LASTREAD"; do
  check "--help names $keyword" "$(grep -c "$keyword" <<<"$help" | sed 's/^[1-9][0-9]*$/yes/')" "yes"
done

version=$("$KORVANE" --version </dev/null | cat) && status=0 || status=$?
check "--version" "$status:$version" "0:korvane 2.51"
finish
