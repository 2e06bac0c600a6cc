#!/usr/bin/env bash
# Builds Rankwise and runs the benchmark: each workload timed against the
# raw engine doing the same work in the same run, then again on a local
# PostgreSQL server (a throw-away cluster with full durability, removed
# afterwards) against the embedded driver, and thirty judges saving at once.
#   bash tools/bench.sh                 20,000 staff (and 40,000)
#   bash tools/bench.sh --staff 5000    another size
#   bash tools/bench.sh --embedded-only without the server
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
arguments=()
server=yes
for argument in "$@"; do
  if [[ $argument == --embedded-only ]]; then server=no; else arguments+=("$argument"); fi
done
if [[ $server == yes ]]; then
  state=$(mktemp -d /tmp/rankwise-bench-server.XXXXXX)
  trap 'bash "$root/tools/pg_cluster.sh" stop "$state"; rm -rf "$state"' EXIT
  bash "$root/tools/pg_cluster.sh" start "$state" durable
  arguments+=(--server-file "$state/server.url")
fi
"$root/build/app/rankwise-bench" "${arguments[@]}"
