#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need. Only what is missing
# is installed, so a second run takes seconds.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
    libgif-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    gdal-bin python3-pyshp proj-bin shapelib
    python3-ezdxf libxml2-utils geographiclib-tools python3-shapely
    imagemagick libtiff-tools giflib-tools geotiff-bin
    fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
