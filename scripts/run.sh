#!/usr/bin/env bash
# Installs what is missing, builds the window and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRZ_BUILD_TESTS=OFF -DRZ_BUILD_BENCH=OFF
cmake --build build --target rizazovi
exec build/app/rizazovi
