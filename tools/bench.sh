#!/usr/bin/env bash
# Builds Rankwise and runs the benchmark: each workload timed against the
# raw engine doing the same work in the same run.
#   bash tools/bench.sh                 20,000 staff (and 40,000)
#   bash tools/bench.sh --staff 5000    another size
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
exec "$root/build/app/rankwise-bench" "$@"
