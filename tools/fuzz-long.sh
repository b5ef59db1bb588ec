#!/usr/bin/env bash
# Runs every fuzz target of the build trees long: each program named *_fuzz
# in build/<kind>/bin, with its seed corpus when the build has one.
#
#   tools/fuzz-long.sh [COUNT] [KIND...]
#
# COUNT inputs per target (default 1000000); KIND is release or sanitize
# (default: every build tree that has been built). Under the sanitizer build
# the targets are libFuzzer programs (-runs=COUNT); in the others they use
# the bounded driver of cmake/fuzz_driver.cpp. Targets run one after the
# other; a crash leaves its input (crash-*) in build/<kind>/fuzz-long/.
# FUZZ_ONLY (an extended regular expression) picks targets by name.
# Prints one line of figures per target and exits non-zero when any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-1000000}
shift || true
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
  for dir in "$here"/build/*/bin; do [ -d "$dir" ] && kinds+=("$(basename "$(dirname "$dir")")"); done
fi
case "$count" in ''|*[!0-9]*) echo "usage: $0 [COUNT] [KIND...]" >&2; exit 2 ;; esac

# The sanitizer settings of tools/test-all.sh, unless the caller has others.
: "${ASAN_OPTIONS:=detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
: "${LSAN_OPTIONS:=suppressions=$here/tools/lsan.supp:print_suppressions=0}"
: "${UBSAN_OPTIONS:=print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

failed=0
for kind in "${kinds[@]}"; do
  build="$here/build/$kind"
  [ -d "$build/bin" ] || { echo "no build tree $build" >&2; failed=1; continue; }
  work="$build/fuzz-long"
  mkdir -p "$work"
  for target in "$build"/bin/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    [[ -z "${FUZZ_ONLY:-}" || "$name" =~ ${FUZZ_ONLY} ]] || continue
    corpus=$(find "$build" -type d -name "${name}_corpus" -print -quit)
    log="$work/$name.log"
    start=$(date +%s%N)
    if grep -q "LLVMFuzzerRunDriver" "$target" 2>/dev/null; then
      # libFuzzer grows its first corpus folder: give it a copy of the seeds.
      runs_corpus=()
      if [ -n "$corpus" ]; then
        rm -rf "$work/${name}_corpus" && cp -r "$corpus" "$work/${name}_corpus"
        runs_corpus=("$work/${name}_corpus")
      fi
      (cd "$work" && "$target" -runs="$count" -seed=1 -max_len=8192 -close_fd_mask=3 \
         "${runs_corpus[@]}" >"$log" 2>&1)
    else
      (cd "$work" && "$target" "$count" ${corpus:+"$corpus"} >"$log" 2>&1)
    fi
    status=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ $status -eq 0 ]; then result=ok; else result="FAILED ($status, see $log)"; failed=1; fi
    printf '%-9s %-28s %10s inputs %6d.%01d s  %s\n' "$kind" "$name" "$count" $((ms / 1000)) $((ms % 1000 / 100)) "$result"
  done
done
exit $failed
