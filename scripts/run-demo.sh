#!/usr/bin/env bash
# Builds QMDispatcher and qmsend, starts the dispatcher on a private socket
# and TCP port, sends a few messages with qmsend and shows what arrived.
#
# Usage: scripts/run-demo.sh [--port N]
#   --port N   TCP port for the dispatcher (also QUILLMAR_DEMO_PORT);
#              default: a free port chosen by the system
set -euo pipefail
cd "$(dirname "$0")/.."

port="${QUILLMAR_DEMO_PORT:-0}"
if [[ ${1:-} == --port && -n ${2:-} ]]; then
  port="$2"
elif [[ $# -gt 0 ]]; then
  echo "usage: scripts/run-demo.sh [--port N]" >&2
  exit 2
fi

scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target QMDispatcher qmsend -j "$(nproc)"

bin="$PWD/build/default"
work="$(mktemp -d "${TMPDIR:-/tmp}/quillmar-demo.XXXXXX")"
dispatcher_pid=""
stop_dispatcher() {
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

echo
echo "== What QMDispatcher showed on its viewer (standard output) =="
cat "$work/viewer.txt"
echo
echo "== The File destination ($work/logs/demo.qlog.jsonl), one JSON object per message =="
cat "$work/logs/demo.qlog.jsonl"
echo
echo "== QMDispatcher's notes (standard error) =="
tail -n +2 "$work/dispatcher.txt"

stop_dispatcher
echo
if [[ -e $QUILLMAR_DISPATCHER_SOCKET ]]; then
  echo "QMDispatcher stopped, but its socket is still there" >&2
  exit 1
fi
echo "QMDispatcher stopped on SIGTERM and removed its socket."
echo "The demonstration window (Qt) comes with a later issue; it is not built yet."
