#!/usr/bin/env bash
# Builds the whole tree (window, command line, tests, benchmarks) with clang and warnings as errors,
# and runs the tests: the tree must build with clang as well as g++. Not part of scripts/test.sh,
# which builds the fuzz targets with clang already; run it after changes to templates, lambdas or
# compiler-specific code.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DRZ_WERROR=ON
cmake --build build-clang -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-clang --output-on-failure -j "$(nproc)"
