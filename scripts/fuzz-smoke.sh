#!/usr/bin/env bash
# Builds the libFuzzer targets (the 'fuzz' preset, clang) and runs each for a
# short while on a copy of its seed corpus, so that a crash, a leak or a
# sanitizer report in any reader of outside input fails the run. The
# repository is never written to; inputs that fail are kept in
# build/fuzz/findings/<target>/.
# Usage: scripts/fuzz-smoke.sh [seconds per target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
root="$PWD"

scripts/setup-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

work="$(mktemp -d "${TMPDIR:-/tmp}/qmfuzz-smoke-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=()
for src in tests/fuzz/*_fuzz.cpp; do
  target="$(basename "$src" .cpp)"
  seeds="tests/fuzz/corpus-seed/$target"
  if [[ ! -d "$seeds" ]]; then
    echo "fuzz-smoke: $target has no seed corpus in $seeds" >&2
    failed+=("$target")
    continue
  fi
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp "$seeds"/* "$work/$target/corpus/"
  log="$work/$target/log"
  if "$root/build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)"
    echo "fuzz-smoke: $target: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, no findings"
  else
    failed+=("$target")
    mkdir -p "build/fuzz/findings/$target"
    cp "$work/$target/findings"/* "build/fuzz/findings/$target/" 2>/dev/null || true
    tail -n 60 "$log" >&2
    echo "fuzz-smoke: $target FAILED; inputs kept in build/fuzz/findings/$target/" >&2
  fi
done
if ((${#failed[@]})); then
  echo "fuzz-smoke: failed: ${failed[*]}" >&2
  exit 1
fi
