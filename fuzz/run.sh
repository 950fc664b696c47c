#!/usr/bin/env bash
# Runs libFuzzer harnesses for a set time each: run.sh BUILD_DIR SECONDS [NAME...]
# The corpus grows in BUILD_DIR/fuzz-corpus/NAME (seeded from fuzz/corpus/NAME); inputs that fail
# land in BUILD_DIR/fuzz-artifacts/NAME. Copy those to fuzz/crashes/NAME once fixed.
set -euo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do
    [ -x "$f" ] && names+=("$(basename "$f" | sed 's/^fuzz_//')")
  done
fi
status=0
for name in "${names[@]}"; do
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  seeds=("$here/corpus/$name")
  [ -d "$here/crashes/$name" ] && seeds+=("$here/crashes/$name")
  echo "== fuzz_$name for $seconds s"
  # -timeout: an input that takes over 5 s is a fault; the memory limit is far above what any
  # accepted input needs.
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "${seeds[@]}" >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz_$name found a fault: see $build/fuzz-$name.log and $artifacts" >&2
    tail -40 "$build/fuzz-$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::slowest_unit_time_sec|stat::peak_rss_mb" "$build/fuzz-$name.log" || true
  fi
done
exit $status
