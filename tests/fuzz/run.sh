#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz) and runs each one for a fixed time on a copy
# of its seed corpus. Fails when any target crashes, leaks, breaks one of its checks or takes
# longer than 5 seconds on one input; the input that did it is kept under build-fuzz/artifacts/.
# The report gives each target's executions and executions a second.
#
#   tests/fuzz/run.sh [seconds-per-target] [target...]     (default: 6 seconds, every target)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-6}
shift || true

compiler=${FUZZ_CXX:-}
if [[ -z $compiler ]]; then
  for candidate in clang++-14 clang++; do
    if command -v "$candidate" >/dev/null; then compiler=$candidate; break; fi
  done
fi
if [[ -z $compiler ]]; then
  echo "run.sh: clang++ not found (install clang)" >&2
  exit 2
fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$build" -j"${JOBS:-2}" >/dev/null || {
  echo "run.sh: building the fuzz targets failed" >&2
  exit 2
}

# Longest input worth trying, per target: a message file with a full text, the three nodelist
# files, a few screens of text elsewhere.
max_len() {
  case $1 in
    message | editor_load | full_display) echo 9000 ;;
    keyed_index) echo 16384 ;;
    jam) echo 8192 ;;
    nodelist_compiler) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

if (($# > 0)); then
  targets=("$@")
else
  targets=()
  for corpus in "$here"/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

mkdir -p "$build/artifacts"
status=0
printf "%-18s %12s %10s  %s\n" target executions "per second" result
for target in "${targets[@]}"; do
  work=$build/corpus-run/$target
  rm -rf "$work"
  mkdir -p "$work"
  cp -r "$here/corpus/$target/." "$work/"
  log=$build/artifacts/$target.log
  "$build/fuzz_$target" "$work" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len="$(max_len "$target")" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if ((code == 0)); then
    result=ok
  else
    result="FAILED (exit $code, see $log)"
    status=1
  fi
  printf '%-18s %12s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result"
done
exit $status
