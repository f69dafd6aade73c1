#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing KORVANE need, when some are
# missing. `make demo`, `make test` and .ci/run call it, so a fresh machine needs nothing else.
set -euo pipefail

PACKAGES=(
  cmake g++ make       # the build
  libncurses-dev       # the terminal
  libgtest-dev tmux    # unit and scenario tests; terminal tests
  clang libclang-rt-14-dev  # fuzz targets (libFuzzer, sanitizers)
  libbenchmark-dev     # make bench
  python3              # the bench report and the demo's message maker
  crashmail            # the tosser of the interop tests; crashlist, make bench's baseline
)

if ! command -v dpkg-query >/dev/null; then
  echo "install-deps: not a Debian system; please install these packages (or their like):" >&2
  echo "  ${PACKAGES[*]}" >&2
  exit 0  # the build says what is still missing
fi

# The third-party JAM reader of the interop tests: Debian's jamnntpd in its i386 build (the amd64
# build misreads the index), unpacked outside the repository; tests/interop finds it there.
TOOLS_DIR=${KORVANE_TOOLS_DIR:-/opt/korvane-tools}
JAM_READER=$TOOLS_DIR/jamnntpd/usr/sbin/jamnntpd

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for package in "${PACKAGES[@]}"; do
  installed "$package" || missing+=("$package")
done
jam_reader_missing=false
if ! installed libc6:i386 || [[ ! -x $JAM_READER ]]; then jam_reader_missing=true; fi
((${#missing[@]} == 0)) && ! $jam_reader_missing && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing: ${missing[*]} $($jam_reader_missing && echo "jamnntpd:i386 in $TOOLS_DIR")" >&2
    echo "install-deps: run this script as root" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

if ((${#missing[@]} > 0)); then
  echo "install-deps: installing ${missing[*]}"
  if ! "${sudo[@]}" apt-get update -q || ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "install-deps: could not install: ${missing[*]}" >&2
    echo "install-deps: install them by hand (apt-get install ${missing[*]}), then run the command again" >&2
    exit 1
  fi
fi

if $jam_reader_missing; then
  echo "install-deps: installing jamnntpd:i386 into $TOOLS_DIR/jamnntpd"
  fail() {
    echo "install-deps: could not install the JAM reader jamnntpd:i386 ($1)" >&2
    exit 1
  }
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || fail "dpkg --add-architecture i386"
    "${sudo[@]}" apt-get update -q || fail "apt-get update"
  fi
  installed libc6:i386 || "${sudo[@]}" apt-get install -y -q --no-install-recommends libc6:i386 || fail "libc6:i386"
  download=$(mktemp -d)
  trap 'rm -rf "$download"' EXIT
  (cd "$download" && chmod 777 . && apt-get download -q jamnntpd:i386) || fail "apt-get download jamnntpd:i386"
  "${sudo[@]}" mkdir -p "$TOOLS_DIR/jamnntpd" &&
    "${sudo[@]}" dpkg-deb -x "$download"/jamnntpd_*_i386.deb "$TOOLS_DIR/jamnntpd" || fail "dpkg-deb -x"
  [[ -x $JAM_READER ]] || fail "$JAM_READER is not there after unpacking"
fi
