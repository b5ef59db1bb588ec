#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in a
# normal build (warnings are errors) and once built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests run on a virtual X screen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/install-deps.sh"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1

run_suite() {
  local kind=$1
  bash "$here/tools/build.sh" "$kind"
  echo "== $kind: ctest"
  (cd "$here/build/$kind" &&
     xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
       ctest --output-on-failure -j "$(nproc)" --timeout 900)
}

run_suite release
run_suite sanitize
