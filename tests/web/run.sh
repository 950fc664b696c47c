#!/usr/bin/env bash
# Runs one browser test script over built folders: puppeteer-core from the cache, Debian's Chromium.
# Usage: run.sh SCRIPT ARGS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules=$("$here/npm-install.sh")
script=$1
shift
NODE_PATH="$modules" exec node "$here/$script" "$@"
