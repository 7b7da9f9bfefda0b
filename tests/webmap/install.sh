#!/usr/bin/env bash
# Installs the npm packages of the browser and KML structure checks (package-lock.json) into
# tests/webmap/node_modules. Run by scripts/install-deps.sh --test; the build never needs them.
set -euo pipefail
cd "$(dirname "$0")"
if [ -d node_modules/playwright-core ] && [ -d node_modules/jsonix ] && [ -d node_modules/ogc-schemas ] &&
    [ node_modules/.package-lock.json -nt package-lock.json ]; then
    exit 0
fi
npm ci --no-audit --no-fund --ignore-scripts
