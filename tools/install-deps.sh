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

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -q || ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install: ${missing[*]}" >&2
  echo "install-deps: install them by hand (apt-get install ${missing[*]}), then run the command again" >&2
  exit 1
fi
