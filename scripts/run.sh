#!/usr/bin/env bash
# Sets up (if needed), builds, and starts Zelvor. Arguments go to the program,
# e.g. `bash scripts/run.sh --serve 8080`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/zelvor "$@"
