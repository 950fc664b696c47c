# Shared by the scripts that build libraries from Debian's source packages into the cache outside
# the clone (sourced, not run). The script sets cache (its folder in the cache), prefix (where one
# set of versions is installed; finished when it holds .complete), log_name and jobs (make's), then
# calls cached_or_lock and deb_sources_init before fetching.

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
  # A private apt configuration with deb-src entries for the suites the machine installs from (an
  # installed -dev package may come from bookworm-updates or the security suite), with the same
  # mirrors and keyrings.
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$cache/sources"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/wanted.sources"
  else
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      >"$apt_dir/wanted.sources"
  fi
  # Other sources than last time: their index must be fetched again.
  if ! cmp -s "$apt_dir/wanted.sources" "$apt_dir/sources.list.d/debian.sources"; then
    mv -f "$apt_dir/wanted.sources" "$apt_dir/sources.list.d/debian.sources"
    rm -f "$apt_dir/lists/.updated"
  fi
  rm -f "$apt_dir/wanted.sources"
  : >"$apt_dir/empty.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/empty.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
}

# The SHA-256 that a .dsc's Checksums-Sha256 field gives for one of its files.
dsc_sha256() { # dsc file
  awk -v name="$2" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == name { print $1 }' "$1"
}

# The files a .dsc lists (its Checksums-Sha256 field).
dsc_files() { # dsc
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $3 }' "$1"
}

# Checks a cached file against the checksum its .dsc names; a mismatch (a truncated or altered
# file) is removed and refused.
check_file() { # dsc file
  local want got
  want=$(dsc_sha256 "$cache/sources/$1" "$2")
  [ -n "$want" ] || { log "$1 names no SHA-256 for $2"; return 1; }
  [ -f "$cache/sources/$2" ] || return 1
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

# One version of a source package into $cache/sources: its .dsc and the files named, or every file
# the .dsc lists when none are named. The .dsc is checked against the signed index that apt
# verified, the other files against the .dsc; cached ones are checked the same way and fetched
# again when they do not match. (The patch tarball of sidplay-libs is not served: name only what
# is needed.)
fetch() { # package version [file...]
  local package=$1 version=$2 dsc="${1}_${2#*:}.dsc"
  shift 2
  local named=("$@") files=() name
  if [ -f "$cache/sources/$dsc" ] && sources_match "$dsc" "${named[@]}"; then return; fi
  log "fetching $package $version from Debian's source packages"
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    apt-get -qq "${apt_opts[@]}" update >&2 || { log "apt could not fetch the source index"; exit 1; }
    touch "$apt_dir/lists/.updated"
  fi
  local uris
  uris=$(apt-get -qq "${apt_opts[@]}" --print-uris source "$package=$version") ||
    { log "apt names no source package $package $version"; exit 1; }
  download_named "$uris" "$dsc"
  files=("${named[@]}")
  [ ${#files[@]} -gt 0 ] || mapfile -t files < <(dsc_files "$cache/sources/$dsc")
  for name in "${files[@]}"; do download_named "$uris" "$name"; done
  sources_match "$dsc" "${files[@]}" || { log "the sources of $package $version do not match their .dsc"; exit 1; }
}

# Whether the cached files (every file the .dsc lists when none are named) match the .dsc.
sources_match() { # dsc [file...]
  local dsc=$1 name
  shift
  local files=("$@")
  [ ${#files[@]} -gt 0 ] || mapfile -t files < <(dsc_files "$cache/sources/$dsc")
  [ ${#files[@]} -gt 0 ] || return 1
  for name in "${files[@]}"; do check_file "$dsc" "$name" || return 1; done
}

# Downloads the file of that name among the lines of apt-get --print-uris, with its SHA-256.
download_named() { # uris name
  local url size hash
  read -r url _ size hash < <(awk -v name="$2" '$2 == name' <<<"$1")
  [ -n "${url:-}" ] && [ "${hash%%:*}" = SHA256 ] || { log "apt names no SHA-256 source file $2"; exit 1; }
  download "${url//\'/}" "$2" "${hash#SHA256:}" || exit 1
}

# Builds and installs the parts of sidplay-libs the editions use (libsidutils is not needed) in its
# configured tree, the current folder, each make run through the command given first (emmake for
# the browser), if any.
install_sidplay_parts() { # [wrapper...]
  local dir
  for dir in resid libsidplay builders/resid-builder; do
    "$@" make -C "$dir" -j"$jobs" >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
    "$@" make -C "$dir" install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  done
  cp resid/.libs/libresidc.a "$prefix/lib/" # a library of the tree only, not installed by its makefile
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
