# make install puts the programs, the data files and the two man pages under the prefix.
source "$(dirname "$0")/lib.sh" "$@"

cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
for file in bin/korvane bin/korvane-nodelist share/korvane/KORVAERR.MSG share/korvane/KORVAED.TLT \
  share/man/man1/korvane.1 share/man/man1/korvane-nodelist.1; do
  check "installed: $file" "$([[ -s $WORK/prefix/$file ]] && echo yes || echo missing)" "yes"
done
check "korvane.1 names the program" "$(sed -n 's/^\.TH \([A-Z-]*\) 1 .*/\1/p' "$WORK/prefix/share/man/man1/korvane.1")" "KORVANE"
finish
