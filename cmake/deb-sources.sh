# Shared by the scripts that build libraries from Debian's source packages into the cache outside
# the clone (sourced, not run). The script sets cache (its folder in the cache), prefix (where one
# set of versions is installed; finished when it holds .complete) and log_name, then calls
# cached_or_lock and deb_sources_init before fetching.

log() { echo "${log_name:-libs}: $*" >&2; }

# Prints the prefix and leaves when it is complete; otherwise takes the cache's lock (held until
# the script ends), so two builds at once wait for each other instead of sharing a half-built prefix.
cached_or_lock() {
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
}

deb_sources_init() {
  # A private apt configuration with a deb-src entry for the mirror and keyring the machine uses.
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/sources"
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
  mirror="${mirror:-http://deb.debian.org/debian}"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
}

# The SHA-256 that a .dsc's Checksums-Sha256 field gives for one of its files.
dsc_sha256() { # dsc file
  awk -v name="$2" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == name { print $1 }' "$1"
}

# Checks a cached original tarball against the checksum its .dsc names; a mismatch (a truncated or
# altered file) is removed and refused.
check_tarball() { # dsc tarball
  local want got
  want=$(dsc_sha256 "$cache/sources/$1" "$2")
  [ -n "$want" ] || { log "$1 names no SHA-256 for $2"; return 1; }
  got=$(sha256sum "$cache/sources/$2" | cut -d' ' -f1)
  if [ "$got" != "$want" ]; then
    log "$2 does not match the checksum in $1 (got $got, want $want); removed"
    rm -f "$cache/sources/$2"
    return 1
  fi
}

# Downloads one file that apt names with its SHA-256 (taken from the signed source index) and keeps
# it only when it matches.
download() { # url name sha256
  local tmp="$cache/sources/.$2.part"
  curl -fsSL --retry 2 -o "$tmp" "$1" || { log "could not download $1"; rm -f "$tmp"; return 1; }
  if [ "$(sha256sum "$tmp" | cut -d' ' -f1)" != "$3" ]; then
    log "$2 does not match the signed source index; not kept"
    rm -f "$tmp"
    return 1
  fi
  mv -f "$tmp" "$cache/sources/$2"
}

# The package's .dsc and original tarball, each checked: the .dsc against the signed index that apt
# verified, the tarball against the .dsc. Only those two are fetched (the patch tarball of
# sidplay-libs is not served, and is not needed).
fetch() { # package dsc orig-tarball
  if [ -f "$cache/sources/$2" ] && [ -f "$cache/sources/$3" ] && check_tarball "$2" "$3"; then return; fi
  log "fetching $1 from Debian's source packages"
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    apt-get -qq "${apt_opts[@]}" update >&2
    touch "$apt_dir/lists/.updated"
  fi
  local uris url name size hash
  uris=$(apt-get -qq "${apt_opts[@]}" --print-uris source "$1")
  for name in "$2" "$3"; do
    read -r url _ size hash < <(awk -v name="$name" '$2 == name' <<<"$uris")
    [ -n "${url:-}" ] && [ "${hash%%:*}" = SHA256 ] || { log "apt names no SHA-256 source file $name"; exit 1; }
    download "${url//\'/}" "$name" "${hash#SHA256:}" || exit 1
  done
  check_tarball "$2" "$3" || exit 1
}

# SmartPtr_sidtt::setBuffer in libsidplay2 uses members of its dependent base class without this->,
# which clang and newer GCC reject: qualify them.
fix_smartptr() {
  python3 - "$1" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
start = text.index("void setBuffer(T* buffer, ulint_smartpt bufferLen)")
end = text.index("};", start)
body = text[start:end]
for member in ("pBufCurrent", "bufBegin", "bufEnd", "bufLen", "status"):
    body = re.sub(r"(?<![\w>.])" + member + r"\b", "this->" + member, body)
open(path, "w").write(text[:start] + body + text[end:])
PY
}
