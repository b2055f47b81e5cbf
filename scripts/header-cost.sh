#!/usr/bin/env bash
# What including the umbrella header costs a caller, next to <fmt/format.h>:
# median -fsyntax-only time of a one-line file for each, runs interleaved so
# load from other work on the machine falls on both alike.
#   scripts/header-cost.sh [--instructions] [runs] [compiler]
# --instructions also counts the instructions the compiler proper executes
# for each file (valgrind's callgrind, about 30 times slower than a run):
# the figure to trust on a loaded machine, where times wander.
set -euo pipefail
cd "$(dirname "$0")/.."
instructions=false
if [[ ${1:-} == --instructions ]]; then
  instructions=true
  shift
fi
runs=${1:-5}
cxx=${2:-g++}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo '#include <quillmar/QuillmarLogging.h>' >"$tmp/umbrella.cpp"
echo '#include <fmt/format.h>' >"$tmp/fmt.cpp"
flags=(-std=c++20 -fsyntax-only -Ilibrary/include)

seconds() {
  local start end
  start=$(date +%s%N)
  "$cxx" "${flags[@]}" "$1"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

# Millions of instructions of the compiler proper (cc1plus), without the
# driver: the driver prints the command it would run and callgrind runs that.
instructions() {
  local cmd
  cmd=$("$cxx" "${flags[@]}" "$1" -### 2>&1 | grep -m1 -E '^ "?[^ ]*cc1plus')
  eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $cmd" 2>&1 |
    awk '/Collected/ { printf "%d\n", $4 / 1e6 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$tmp/umbrella.t"
: >"$tmp/fmt.t"
for ((i = 0; i < runs; i++)); do
  seconds "$tmp/umbrella.cpp" >>"$tmp/umbrella.t"
  seconds "$tmp/fmt.cpp" >>"$tmp/fmt.t"
done
u=$(median <"$tmp/umbrella.t")
f=$(median <"$tmp/fmt.t")
echo "compiler:               $("$cxx" --version | head -1)"
echo "load average:           $(cut -d' ' -f1-3 /proc/loadavg)"
echo "QuillmarLogging.h:      ${u} s (median of $runs)"
echo "fmt/format.h:           ${f} s (median of $runs)"
echo "umbrella / fmt:         $(awk -v u="$u" -v f="$f" 'BEGIN { printf "%.2f", u / f }')"
if $instructions; then
  ui=$(instructions "$tmp/umbrella.cpp")
  fi=$(instructions "$tmp/fmt.cpp")
  echo "QuillmarLogging.h:      ${ui} M instructions"
  echo "fmt/format.h:           ${fi} M instructions"
  echo "umbrella / fmt:         $(awk -v u="$ui" -v f="$fi" 'BEGIN { printf "%.2f", u / f }')"
fi
