#!/usr/bin/env bash
# Installs the Debian packages that are missing, in sets by need:
#   scripts/install-deps.sh           what building and running vexil needs (./run.sh)
#   scripts/install-deps.sh --test    that, and what the tests add (./test.sh, .ci/run)
#   scripts/install-deps.sh --bench   that, and the benchmark library (./bench.sh)
# The options combine. Only what is missing is installed, so a second run takes seconds. The README's
# dependency list names the same packages in the same groups.
set -euo pipefail

base=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
    libgif-dev libgeos-dev libgeographiclib-dev libxxhash-dev
    fonts-dejavu-core
    libjs-leaflet
)
test=(
    libgtest-dev libgmock-dev googletest
    gdal-bin python3-pyshp proj-bin shapelib python3-nmea2
    python3-ezdxf libxml2-utils geographiclib-tools python3-shapely python3-numpy python3-scipy python3-contourpy python3-matplotlib
    python3-networkx
    openscad-testing-data librecad-data
    imagemagick libtiff-tools giflib-tools geotiff-bin poppler-utils
    clang-format xvfb ccache
    chromium
)
bench=(libbenchmark-dev)

packages=("${base[@]}")
with_test=0
for option in "$@"; do
    case "$option" in
        --test)
            packages+=("${test[@]}")
            with_test=1
            ;;
        --bench) packages+=("${bench[@]}") ;;
        *)
            echo "usage: $0 [--test] [--bench]" >&2
            exit 2
            ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The browser and KML structure checks drive Chromium with playwright-core and read KML with jsonix
# and ogc-schemas: npm packages pinned by tests/webmap/package-lock.json, installed with the
# machine's Node.js and npm.
if [ "$with_test" -eq 1 ]; then
    "$(dirname "$0")/../tests/webmap/install.sh"
fi
