#!/usr/bin/env bash
# Installs the browser test's node modules (puppeteer-core, no browser of its own) once per lock
# file into a cache outside the clone; prints the node_modules folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
key=$(sha256sum "$here/package-lock.json" | cut -c1-16)
dir="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/npm/$key"
if [ ! -f "$dir/.complete" ]; then
  mkdir -p "$dir"
  exec 9>"$dir/.lock"
  flock 9
  if [ ! -f "$dir/.complete" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$dir/"
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
    touch "$dir/.complete"
  fi
fi
echo "$dir/node_modules"
