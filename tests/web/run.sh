#!/usr/bin/env bash
# Runs the browser test over a built folder: puppeteer-core from the cache, Debian's Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules=$("$here/npm-install.sh")
NODE_PATH="$modules" exec node "$here/browser_test.js" "$@"
