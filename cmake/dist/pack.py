#!/usr/bin/env python3
"""Packs release files into a .tar.gz or .zip under one top folder, byte for byte the same from the
same inputs: sorted entries, one timestamp, no owners, and modes that say only whether a file runs.

Usage: pack.py ARCHIVE TOP NAME=PATH...
A PATH that is a folder is packed with all it holds, under NAME (. for the top folder itself).
The archive is written beside itself and renamed into place, so a failed run leaves no half file.
"""
import gzip
import io
import os
import sys
import tarfile
import zipfile

# 2000-01-01: zip cannot hold times before 1980, and a fixed time keeps the checksums stable.
STAMP = 946684800


def entries(specs):
    """(name in the archive, path on disk) for every file, sorted by name."""
    found = {}
    for spec in specs:
        name, sep, path = spec.partition("=")
        if not sep or not name or not path:
            sys.exit(f"pack.py: '{spec}' is not NAME=PATH")
        if os.path.isabs(name) or ".." in name.split("/"):
            sys.exit(f"pack.py: '{name}' would lie outside the archive's folder")
        if os.path.isdir(path):
            for root, dirs, files in os.walk(path):
                dirs.sort()
                for f in files:
                    full = os.path.join(root, f)
                    found[os.path.normpath(os.path.join(name, os.path.relpath(full, path)))] = full
        elif os.path.isfile(path):
            found[os.path.normpath(name)] = path
        else:
            sys.exit(f"pack.py: {path}: no such file")
    return sorted(found.items())


def runs(path):
    return os.access(path, os.X_OK)


def write_tar(target, top, files):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path in files:
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size = os.path.getsize(path)
            info.mtime = STAMP
            info.mode = 0o755 if runs(path) else 0o644
            info.uname = info.gname = "root"
            with open(path, "rb") as f:
                tar.addfile(info, f)
    with open(target, "wb") as f, gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=STAMP) as gz:
        gz.write(raw.getvalue())


def write_zip(target, top, files):
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path in files:
            info = zipfile.ZipInfo(f"{top}/{name}", date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so the mode below is kept
            info.external_attr = (0o100755 if runs(path) else 0o100644) << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read())


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    target, top = sys.argv[1], sys.argv[2]
    files = entries(sys.argv[3:])
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    temp = target + ".part"
    try:
        if target.endswith(".tar.gz"):
            write_tar(temp, top, files)
        elif target.endswith(".zip"):
            write_zip(temp, top, files)
        else:
            sys.exit(f"pack.py: {target}: neither .tar.gz nor .zip")
        os.replace(temp, target)
    finally:
        if os.path.exists(temp):
            os.remove(temp)


if __name__ == "__main__":
    main()
