#!/usr/bin/env bash
# Sets up (if needed), builds, and runs every test: the shell's GoogleTest
# suites, the page logic in node, the pages in Chromium and the real window
# under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
