#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Prints nothing when everything is there; runs apt-get update only when it must install.
set -euo pipefail

packages=(
  g++ make cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-svg-dev qt6-webengine-dev qt6-image-formats-plugins
  qt6-3d-dev qt6-multimedia-dev xvfb xauth libgl1-mesa-dri libxcb1-dev
  libfreexl-dev libgif-dev libjs-leaflet
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  liblapacke-dev libopenblas-dev
  fonts-liberation2 fonts-wqy-zenhei
  libxml2-utils qpdf poppler-utils librsvg2-bin desktop-file-utils python3
  # R with ape and phangorn read the tree and matrix files the program writes, as users' R does
  r-base-core r-cran-ape r-cran-phangorn
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
