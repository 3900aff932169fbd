#!/usr/bin/env bash
# Installs dependencies, builds Merovane in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEROVANE_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"
if [[ -x build/release/gui/merovane ]]; then
  exec build/release/gui/merovane "$@"
fi
echo "Merovane's application is not built yet: the libraries built, but there is nothing to start."
