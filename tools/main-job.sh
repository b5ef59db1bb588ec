#!/usr/bin/env bash
# The main job: installs what is missing, builds, installs Tallystrand into a
# fresh prefix, writes the bundled sample handheld and runs one HotSync of it
# unattended. The conduit writes the transfer files and starts the receiver,
# the receiver writes the report files and starts the selected script
# (Monthly), and the script saves the filled workbooks. Waits until the
# receiver and every script have ended, then runs every other installed
# script (Scripts/*.exe) unattended on each report file that is not marked
# submitted, as the receiver would have, through tallystrand-report (one
# office for all those runs), so that the run ends with the sample's
# workbooks of every layout, and writes each report's CSV. Lists what was
# made, renders the first page of each PDF, shows the first lines of each CSV
# and every logged message.
#
#   TALLYSTRAND_RUN_DIR     where the run goes (default ./tallystrand-run)
#   TALLYSTRAND_JOB_TIMEOUT seconds to wait for the receiver and the scripts
#                           (default 900)
#   TALLYSTRAND_SCRIPT_PAUSE the longest pause of the receiver after starting
#                           a script (it ends when the script does; default
#                           the receiver's own, 26 seconds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
run=${TALLYSTRAND_RUN_DIR:-$PWD/tallystrand-run}
limit=${TALLYSTRAND_JOB_TIMEOUT:-900}
pause=${TALLYSTRAND_SCRIPT_PAUSE:-}
# The prefix is given to each command of the run, never kept by this shell:
# the processes of the run are the ones whose environment names it.
export -n TALLYSTRAND_PREFIX 2>/dev/null || true
unset TALLYSTRAND_PREFIX TALLYSTRAND_UNATTENDED TALLYSTRAND_SCRIPT_PAUSE

bash "$here/tools/install-deps.sh"
build=$here/build/release
# A build that fails stops the job: a HotSync with programs of an earlier
# build, or without the tests that did not build, would pass for a good run.
if ! bash "$here/tools/build.sh" release; then
  echo "The build failed (see above); nothing was installed or run." >&2
  exit 1
fi
bin=$build/bin

mkdir -p "$run"
run=$(cd "$run" && pwd)
prefix=$run/prefix
handheld=$run/handheld
# A fresh prefix and handheld each time: both are this job's own output.
rm -rf -- "$prefix" "$handheld"

in_prefix() { TALLYSTRAND_PREFIX="$prefix" "$@"; }

echo "== Installing into the prefix $prefix"
in_prefix "$bin/tallystrand-setup" "$build/stage"

echo "== Writing the sample handheld into $handheld"
"$bin/make-handheld" "$build/stage/sample/sample-handheld.json" "$handheld"

# The display: the receiver has a window. Without a usable one, a virtual
# screen of our own, kept until the end.
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  display_file=$run/xvfb.display
  : > "$display_file"
  # -noreset: a server that resets when its last client leaves refuses
  # connections for a moment, and the HotSync's programs come and go.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$display_file" 2>"$run/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "Cannot start Xvfb; see $run/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "The virtual screen $DISPLAY does not answer; see $run/xvfb.log" >&2
    exit 1
  fi
  echo "== Virtual screen $DISPLAY"
fi
export GDK_BACKEND=x11 NO_AT_BRIDGE=1

# Pids of this user's processes whose environment names this prefix.
run_processes() {
  local p pid
  for p in /proc/[0-9]*; do
    pid=${p#/proc/}
    [ "$pid" = "$$" ] && continue
    [ -O "$p" ] || continue
    grep -qzxF "TALLYSTRAND_PREFIX=$prefix" "$p/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
names_of() {
  local pid
  for pid in "$@"; do
    tr -d '\n' < "/proc/$pid/comm" 2>/dev/null && printf ' (%s)  ' "$pid"
  done
  echo
}

echo "== HotSync of the sample handheld (the receiver closes itself afterwards)"
in_prefix "$bin/tallystrand-setup" --exit-receiver 1 >/dev/null
set +e
in_prefix env TALLYSTRAND_UNATTENDED=1 ${pause:+TALLYSTRAND_SCRIPT_PAUSE="$pause"} \
  "$bin/hotsync" --handheld "$handheld"
hotsync_status=$?
set -e

echo "== Waiting (at most ${limit}s) for the receiver and the scripts"
started=$SECONDS
shown=-1
while :; do
  mapfile -t pids < <(run_processes)
  [ ${#pids[@]} -eq 0 ] && break
  if [ $((SECONDS - started)) -ge "$limit" ]; then
    echo "Still running after ${limit}s, stopped: $(names_of "${pids[@]}")" >&2
    kill -TERM "${pids[@]}" 2>/dev/null || true
    sleep 3
    mapfile -t pids < <(run_processes)
    [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null || true
    timed_out=1
    break
  fi
  if [ $(( (SECONDS - started) / 15 )) -ne "$shown" ]; then
    shown=$(( (SECONDS - started) / 15 ))
    echo "   $((SECONDS - started))s: $(names_of "${pids[@]}")"
  fi
  sleep 1
done
echo "   all ended after $((SECONDS - started))s"
in_prefix "$bin/tallystrand-setup" --exit-receiver 0 >/dev/null

install=$prefix/drive_c/Program\ Files/Tallystrand
reports=$install/Expense\ Reports
scripts_folder=$install/Scripts
shopt -s nullglob

# The script the receiver ran: "Script name" of its profile.
profile=$prefix/drive_c/WINDOWS/Tallystrand\ Receiver.INI
receiver_script=$(sed -n 's/^Script name=\(.*\)$/\1/p' "$profile" 2>/dev/null | tr -d '\r' | head -n1 || true)
installed=()
for exe in "$scripts_folder"/*.exe; do
  name=${exe##*/}
  installed+=("${name%.exe}")
done
echo
echo "== Installed scripts: ${installed[*]:-none} (the receiver ran ${receiver_script:-none})"
# Every other script on every report the receiver would hand to a script
# (those not marked submitted), as the receiver starts them, in one call of
# tallystrand-report: its runs share one office. It also writes the CSV of
# each report, the submitted ones included.
others=()
for script in "${installed[@]}"; do
  [ "$script" = "$receiver_script" ] || others+=(--script "$script")
done
open_titles=()
submitted_titles=()
for report in "$reports"/*.txt; do
  title=${report##*/}
  title=${title%.txt}
  submitted=$(sed -n 's/^Submitted, *\([-0-9]*\).*/\1/p' "$report" | head -n1 || true)
  if [ -n "$submitted" ] && [ "$submitted" != "0" ]; then
    echo "   \"$title\" is marked submitted: no script runs on it"
    submitted_titles+=("$title")
  else
    open_titles+=("$title")
  fi
done
failed_calls=()
report_call() {
  local left=$((limit - (SECONDS - started)))
  [ "$left" -lt 60 ] && left=60
  set +e
  in_prefix env TALLYSTRAND_UNATTENDED=1 timeout -k 5 "$left" "$bin/tallystrand-report" "$@"
  local call_status=$?
  set -e
  if [ "$call_status" -ne 0 ]; then
    echo "   tallystrand-report ended with status $call_status" >&2
    failed_calls+=("tallystrand-report $*")
  fi
}
if [ ${#open_titles[@]} -gt 0 ]; then
  if [ ${#others[@]} -gt 0 ]; then
    report_call "${others[@]}" --format xlsx,pdf,csv "${open_titles[@]}"
  else
    report_call --format csv "${open_titles[@]}"
  fi
fi
[ ${#submitted_titles[@]} -gt 0 ] && report_call --format csv "${submitted_titles[@]}"
echo
echo "== What the run made"
echo "Prefix:            $prefix"
echo "Installation:      $install"
echo "Start by hand:     $prefix/tallystrand-receiver"
echo "Handheld:          $handheld"
echo "Expense reports:   $reports"
made=("$reports"/*)
for f in "${made[@]}"; do
  printf '  %10d  %s\n' "$(stat -c %s "$f")" "${f##*/}"
done
workbooks=("$reports"/*.xlsx)
pdfs=("$reports"/*.pdf)
csvs=("$reports"/*.csv)
if [ ${#csvs[@]} -gt 0 ]; then
  echo "CSV exports (the first lines of each):"
  for csv in "${csvs[@]}"; do
    echo "  ${csv##*/}:"
    head -n 3 "$csv" | sed 's/^/    /'
  done
fi
# The first page of every saved PDF, as a picture beside the run.
pages=$run/first-pages
rm -rf -- "$pages"
if [ ${#pdfs[@]} -gt 0 ] && command -v pdftoppm >/dev/null; then
  mkdir -p "$pages"
  echo "First pages:"
  for pdf in "${pdfs[@]}"; do
    png=$pages/$(basename "$pdf" .pdf)
    pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$pdf" "$png" && echo "  $png.png"
  done
fi

for log in "$prefix/HotSync.log" "$prefix/messages.log"; do
  echo
  if [ -s "$log" ]; then
    echo "== $log"
    cat "$log"
  else
    echo "== $log: nothing logged"
  fi
done

echo
status=0
if [ "$hotsync_status" -ne 0 ]; then
  echo "The HotSync reported a failure (exit status $hotsync_status)." >&2
  status=1
fi
if [ -n "${timed_out:-}" ]; then
  status=1
fi
if [ ${#failed_calls[@]} -gt 0 ]; then
  echo "Runs that failed (see above): ${failed_calls[*]}" >&2
  status=1
fi
for script in "${installed[@]}"; do
  saved=("$reports"/*" - $script.xlsx")
  if [ ${#saved[@]} -eq 0 ]; then
    echo "No workbook of $script was saved." >&2
    status=1
  fi
done
if [ ${#workbooks[@]} -eq 0 ]; then
  echo "No workbook was saved." >&2
  status=1
else
  echo "${#workbooks[@]} workbook(s) and ${#pdfs[@]} PDF(s) saved in $reports"
fi
exit $status
