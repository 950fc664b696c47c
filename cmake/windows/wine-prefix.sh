#!/usr/bin/env bash
# Prepares a Wine prefix for running the Windows edition, once per Wine version, in the cache
# outside the clone; prints its path. Wine makes a prefix on first use, which takes longer than a
# test run should; this one is made once and then only used.
set -euo pipefail

wine=/usr/lib/wine/wine64
version=$("$wine" --version | tr -c 'A-Za-z0-9.\n-' '_')
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/wine-prefix"
prefix="$cache/$version"

log_name=wine-prefix
. "$(dirname "$0")/../deb-sources.sh"
cached_or_lock

rm -rf "$prefix"
mkdir -p "$prefix"
log "preparing $prefix"
# No display: the prefix needs none, and Wine then asks for no Mono or Gecko download either.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  "$wine" wineboot -i >"$cache/wineboot.log" 2>&1 || { tail -20 "$cache/wineboot.log" >&2; exit 1; }
WINEPREFIX="$prefix" "$(dirname "$wine")/wineserver" -w # until the prefix is written out
touch "$prefix/.complete"
echo "$prefix"
