#!/usr/bin/env bash
# Builds the shipped browser edition beside the bench build and measures its CPU in Chromium
# (bench/web_cpu_bench.js). Usage: web_cpu_bench.sh BENCH_BUILD_DIR
set -euo pipefail
build=${1:?usage: web_cpu_bench.sh BENCH_BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
"$src/cmake/web/build.sh" "$src" "$build" "$build/wasm" "$build/web" ship >/dev/null 2>&1
modules=$("$src/tests/web/npm-install.sh")
NODE_PATH="$modules" node "$here/web_cpu_bench.js" "$build/web" "$src/cmake/web/serve.py"
