#!/usr/bin/env bash
# Builds the tree in build/ and the Debian package build/package/rankwise_<version>_amd64.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
(cd "$root/build" && cpack)
ls "$root"/build/package/rankwise_*_amd64.deb
