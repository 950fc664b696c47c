#!/usr/bin/env bash
# Installs the export tests' npm packages (package-lock.json) into a cache outside the clone, keyed by
# the lock file's hash, and prints the node_modules folder. Only the first run needs the registry.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
key="$(cat "$here/package.json" "$here/package-lock.json" | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/export-node-$key"

if [ ! -f "$cache/.complete" ]; then
  mkdir -p "$(dirname "$cache")"
  work="$(mktemp -d "$cache.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  # puppeteer-core downloads no browser; the tests use the system's Chromium.
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error >&2)
  touch "$work/.complete"
  # Another build may have finished first; either copy is complete.
  mv -T "$work" "$cache" 2>/dev/null || true
fi
echo "$cache/node_modules"
