#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run its demo.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  zlib1g-dev libcurl4-openssl-dev libjsoncpp-dev
  nginx-light openssl unzip python3 python3-pyftpdlib tinyproxy
  curl pigz gzip time
  xvfb xauth x11-xserver-utils imagemagick
  qt6-base-dev libqt6opengl6-dev qt6-webengine-dev fonts-nanum fonts-noto-cjk fonts-dejavu-core
  fonts-tlwg-garuda-ttf
  wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
