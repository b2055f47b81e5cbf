#!/usr/bin/env bash
# Builds QMDispatcher, qmsend, QMViewer and the message generator
# QMMsgGenVcl, starts the dispatcher on a private socket and TCP port and,
# when there is a display, the viewer subscribed to it; sends a few messages
# with qmsend and shows what arrived; then opens the message generator's
# window. Closing that window stops the viewer and the dispatcher.
# Without a display the generator cannot open its window: the script says
# so and runs its self-check instead, which presses every page's buttons in
# order against the dispatcher and fails when a page failed.
#
# Usage: scripts/run-demo.sh [--port N] [--no-viewer] [--self-check]
#   --port N       TCP port for the dispatcher (also QUILLMAR_DEMO_PORT);
#                  default: a free port chosen by the system
#   --no-viewer    do not open QMViewer, even with a display
#   --self-check   run the generator's self-check even with a display
set -euo pipefail
cd "$(dirname "$0")/.."

port="${QUILLMAR_DEMO_PORT:-0}"
want_viewer=1
self_check=0
while [[ $# -gt 0 ]]; do
  if [[ $1 == --port && -n ${2:-} ]]; then
    port="$2"
    shift 2
  elif [[ $1 == --no-viewer ]]; then
    want_viewer=0
    shift
  elif [[ $1 == --self-check ]]; then
    self_check=1
    shift
  else
    echo "usage: scripts/run-demo.sh [--port N] [--no-viewer] [--self-check]" >&2
    exit 2
  fi
done
# Without a display QMViewer cannot open its window; the demo then stays
# in the terminal.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  want_viewer=0
  self_check=1
fi

scripts/setup-deps.sh
cmake --preset default >/dev/null
targets=(QMDispatcher qmsend QMMsgGenVcl)
if [[ $want_viewer == 1 ]]; then targets+=(QMViewer); fi
cmake --build --preset default --target "${targets[@]}" -j "$(nproc)"

bin="$PWD/build/default"
work="$(mktemp -d "${TMPDIR:-/tmp}/quillmar-demo.XXXXXX")"
dispatcher_pid=""
viewer_pid=""
stop_dispatcher() {
  if [[ -n $viewer_pid ]] && kill -0 "$viewer_pid" 2>/dev/null; then
    kill -TERM "$viewer_pid"
    wait "$viewer_pid" || true
  fi
  viewer_pid=""
  if [[ -n $dispatcher_pid ]] && kill -0 "$dispatcher_pid" 2>/dev/null; then
    kill -TERM "$dispatcher_pid"
    wait "$dispatcher_pid" || true
  fi
  dispatcher_pid=""
}
trap 'stop_dispatcher; rm -rf "$work"' EXIT

# A private socket, so the demo never meets a dispatcher already running;
# an empty configuration folder, so qmsend never starts one of its own.
export QUILLMAR_DISPATCHER_SOCKET="$work/dispatcher.sock"
export QUILLMAR_SYSCONFDIR="$work/etc"

"$bin/dispatcher/QMDispatcher" --socket "$QUILLMAR_DISPATCHER_SOCKET" --tcp-port "$port" \
  >"$work/viewer.txt" 2>"$work/dispatcher.txt" &
dispatcher_pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/dispatcher.txt" && break
  if ! kill -0 "$dispatcher_pid" 2>/dev/null; then
    cat "$work/dispatcher.txt" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q "listening on" "$work/dispatcher.txt"; then
  echo "run-demo: QMDispatcher did not start within 10 s" >&2
  exit 1
fi
tcp_port="$(sed -n 's/.* port \([0-9][0-9]*\)$/\1/p' "$work/dispatcher.txt" | head -n 1)"
echo
head -n 1 "$work/dispatcher.txt"

if [[ $want_viewer == 1 ]]; then
  # Subscribed before the first message; it would get them from the
  # dispatcher's backlog anyway.
  "$bin/viewer/QMViewer" --socket "$QUILLMAR_DISPATCHER_SOCKET" --no-start \
    >"$work/qmviewer.txt" 2>&1 &
  viewer_pid=$!
  sleep 1
  echo "QMViewer is open (process $viewer_pid); it closes with the message generator."
else
  echo "No display (or --no-viewer): QMViewer not opened. With a display, run"
  echo "  build/default/viewer/QMViewer"
  echo "beside your program to see its messages live."
fi

qmsend() { "$bin/tools/qmsend/qmsend" "$@"; }
# Shows a qmsend command as it could be typed, then runs it.
run() {
  printf '\n$ qmsend'
  local arg
  for arg in "$@"; do
    if [[ $arg =~ ^[A-Za-z0-9_./:=@%+-]+$ ]]; then printf ' %s' "$arg"; else printf " '%s'" "$arg"; fi
  done
  printf '\n'
  qmsend "$@"
}

echo
echo "== Sending with qmsend =="
run "Hello from qmsend"
run --type warning --category Backup --color '#FFE0A0' "Disk almost full"
printf "\n\$ printf 'step 1: ok\\\\nstep 2: timed out after 30 s\\\\n' | qmsend --type error --details - 'Nightly job failed'\n"
printf 'step 1: ok\nstep 2: timed out after 30 s\n' | qmsend --type error --details - "Nightly job failed"
run --compress --type note "This one travelled zlib-compressed"
run --tcp "127.0.0.1:$tcp_port" --type reminder "This one came over TCP"
run --destination "File[Path=$work/logs/demo]" --app-name Demo "This one went to a log file"
run --print-packet --type note "Printed, not sent"
run --type entermethod --category Calc --color '#FFFFA0' "TCalc.Evaluate"
run --type scratchpad "Progress@50 %"
run --type timing "00:00:00.001500 - TCalc.Evaluate"
run --type exitmethod --category Calc --color '#FFFFA0' "TCalc.Evaluate"

echo
echo "== What QMDispatcher showed on its viewer (standard output) =="
cat "$work/viewer.txt"
echo
echo "== The File destination ($work/logs/demo.qlog.jsonl), one JSON object per message =="
cat "$work/logs/demo.qlog.jsonl"
echo
echo "== QMDispatcher's notes (standard error) =="
tail -n +2 "$work/dispatcher.txt"

echo
generator="$bin/demo/QMMsgGenVcl"
generator_status=0
if [[ $self_check == 1 ]]; then
  if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "== No display: the message generator cannot open its window =="
  else
    echo "== The message generator's self-check =="
  fi
  echo "Running QMMsgGenVcl --self-check instead: every page's buttons, in order."
  shown_before="$(wc -l <"$work/viewer.txt")"
  self_check_cmd=(env QT_QPA_PLATFORM=offscreen "$generator" --self-check --log-folder "$work/logs")
  # The Win32 page writes its settings to dconf before it reports them,
  # through the dconf service on a session bus. Without one, a private bus
  # serves a private database under the demo's folder; the user's own
  # settings are never touched.
  if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-run-session >/dev/null; then
    self_check_cmd=(env XDG_CONFIG_HOME="$work/config" dbus-run-session -- "${self_check_cmd[@]}")
  fi
  "${self_check_cmd[@]}" 2>"$work/generator.txt" || generator_status=$?
  echo
  echo "== What the self-check sent, as QMDispatcher's viewer showed it (the first 40 lines) =="
  sed -n "$((shown_before + 1)),$((shown_before + 40))p" "$work/viewer.txt"
else
  echo "== The message generator =="
  echo "QMMsgGenVcl is open; every button sends its messages to QMDispatcher."
  echo "Close its window to end the demo."
  "$generator" 2>"$work/generator.txt" || generator_status=$?
fi
if [[ $generator_status != 0 ]]; then
  echo "QMMsgGenVcl ended with status $generator_status:" >&2
  tail -n 20 "$work/generator.txt" >&2
fi
stop_dispatcher
echo
if [[ -e $QUILLMAR_DISPATCHER_SOCKET ]]; then
  echo "QMDispatcher stopped, but its socket is still there" >&2
  exit 1
fi
echo "QMDispatcher stopped on SIGTERM and removed its socket."
exit "$generator_status"
