#!/usr/bin/env bash
# An installed Tallystrand used as a user would: cmake --install of the build
# into a temporary folder, the installed tallystrand-setup making a prefix,
# make-handheld writing the installed sample and a HotSync of it (the
# receiver runs its selected script), then every other installed script on
# one report. Passes when each installed script saved a workbook.
#
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
# The receiver has a window: without a display, a virtual screen of its own.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ts-install-test.XXXXXX")
keep=${TS_KEEP_TEST_PREFIX:-0}
cleanup() { [ "$keep" = 1 ] || rm -rf -- "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/installed
prefix=$work/prefix
unset TALLYSTRAND_PREFIX TALLYSTRAND_UNATTENDED
cmake --install "$build" --prefix "$root" >/dev/null || fail "cmake --install"
bin=$root/bin

# Each installed program runs from the installed tree (its libraries found
# relative to itself).
for program in "$bin"/*; do
  name=${program##*/}
  [ "$("$program" --version)" = "$name (Tallystrand) $version" ] ||
    fail "$name --version from the installed tree"
done

# Before any set-up, the receiver's command says what is missing.
if TALLYSTRAND_PREFIX=$work/empty TALLYSTRAND_UNATTENDED=1 "$bin/tallystrand-receiver" 2>"$work/err"; then
  fail "tallystrand-receiver without an installation"
fi
grep -q "holds no installation of Tallystrand Receiver. Make one with tallystrand-setup" "$work/err" ||
  { cat "$work/err"; fail "tallystrand-receiver's message without an installation"; }

in_prefix() { TALLYSTRAND_PREFIX="$prefix" "$@"; }
in_prefix "$bin/tallystrand-setup" >"$work/setup.out" 2>&1 || { cat "$work/setup.out"; fail "tallystrand-setup"; }
install=$prefix/drive_c/Program\ Files/Tallystrand
[ -x "$install/Tallystrand Receiver.exe" ] || fail "no receiver in the prefix"
[ -x "$prefix/tallystrand-receiver" ] || fail "no launcher in the prefix"
desktop-file-validate "$prefix/tallystrand-receiver.desktop" || fail "the prefix's desktop entry"

"$bin/make-handheld" "$root/share/doc/tallystrand/examples/sample-handheld.json" "$work/handheld" >/dev/null ||
  fail "make-handheld of the installed sample"

in_prefix "$bin/tallystrand-setup" --exit-receiver 1 >/dev/null
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
in_prefix env TALLYSTRAND_UNATTENDED=1 TALLYSTRAND_SCRIPT_PAUSE=1 \
  "$bin/hotsync" --handheld "$work/handheld" >"$work/hotsync.out" 2>&1 ||
  { cat "$work/hotsync.out"; fail "hotsync"; }

# The receiver and the script it started run on after hotsync: wait for
# every process whose environment names this prefix.
prefix_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" = "$$" ] && continue
    grep -qzxF "TALLYSTRAND_PREFIX=$prefix" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
  return 0
}
# A process caught between fork and exec, or already a zombie, has no
# environment to read for a moment: the prefix counts as quiet only when two
# looks a second apart find nothing.
quiet=0
for _ in $(seq 600); do
  if [ -z "$(prefix_processes)" ]; then
    quiet=$((quiet + 1))
    [ "$quiet" -ge 2 ] && break
  else
    quiet=0
  fi
  sleep 1
done
[ "$quiet" -ge 2 ] || fail "the receiver or its script still runs after 600 s"

reports=$install/Expense\ Reports
shopt -s nullglob
titles=()
for report in "$reports"/*.txt; do
  t=${report##*/}
  titles+=("${t%.txt}")
done
[ ${#titles[@]} -gt 0 ] || fail "the HotSync made no report file"

# Every installed script: the one the receiver ran has its workbooks; each
# other one runs on the first report the receiver ran a script on.
ran=""
for t in "${titles[@]}"; do
  for w in "$reports/$t - "*.xlsx; do ran=$t; break 2; done
done
[ -n "$ran" ] || { cat "$prefix/messages.log" 2>/dev/null; fail "the receiver's script saved no workbook"; }
for exe in "$install/Scripts/"*.exe; do
  script=$(basename "$exe" .exe)
  saved=("$reports"/*" - $script.xlsx")
  if [ ${#saved[@]} -eq 0 ]; then
    (cd "$install/Scripts" && in_prefix env TALLYSTRAND_UNATTENDED=1 timeout 300 "./$script.exe" "$ran") ||
      fail "$script on \"$ran\""
    saved=("$reports"/*" - $script.xlsx")
  fi
  [ ${#saved[@]} -gt 0 ] || fail "no workbook of $script"
  echo "$script: ${saved[0]##*/}"
done
