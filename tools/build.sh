#!/usr/bin/env bash
# Configures and builds one build tree.  Usage: tools/build.sh release|sanitize
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release)  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS_WERROR=ON) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DTS_WERROR=ON -DTS_SANITIZE=ON
                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: $0 release|sanitize" >&2; exit 2 ;;
esac
cmake -S "$here" -B "$here/build/$kind" "${args[@]}" >/dev/null
cmake --build "$here/build/$kind" -j "$(nproc)"
