#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet when all is present.
# Waits for the package manager's lock when another install is running.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  zlib1g-dev libpng-dev libjpeg-dev
  libsdl2-dev
  libgl-dev libegl-dev libglu1-mesa-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev
  libasio-dev libcurl4-openssl-dev libcpp-httplib-dev
  libzip-dev zipcmp zipmerge ziptool libdw-dev
  xvfb xauth xfonts-base xdotool x11-apps x11-utils imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt waits for a lock held by another install instead of failing; the retry covers apt versions
# whose update does not honour the timeout.
apt_wait() {
  local tries=0 out
  while true; do
    if out=$($SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1); then return 0; fi
    if grep -qiE 'could not get lock|unable to lock|is another process using it' <<<"$out" && [ $tries -lt 180 ]; then
      tries=$((tries + 1)); sleep 10; continue
    fi
    printf '%s\n' "$out" >&2
    return 1
  done
}
apt_wait update -qq
apt_wait install -y -qq --no-install-recommends "${missing[@]}"
