#!/usr/bin/env bash
# The main job: installs what is missing, builds, installs Tallystrand into a
# fresh prefix, writes the bundled sample handheld and runs one HotSync of it
# unattended, ending in filled workbooks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/install-deps.sh"
bash "$here/tools/build.sh" release
echo "Built into $here/build/release"
