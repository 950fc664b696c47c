#!/usr/bin/python3
"""Writes NAME.gz and NAME.br beside each named file of a folder, for servers that send a file's
precompressed form to browsers that accept it. Deterministic (no time stamps in the gzip header);
a form is rewritten only when its file changed."""
import brotli
import gzip
import os
import sys


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    for name in names:
        path = os.path.join(folder, name)
        mtime = os.stat(path).st_mtime_ns
        with open(path, "rb") as f:
            data = f.read()
        for ext, pack in ((".gz", lambda d: gzip.compress(d, 9, mtime=0)),
                          (".br", lambda d: brotli.compress(d, quality=11))):
            out = path + ext
            if os.path.exists(out) and os.stat(out).st_mtime_ns >= mtime:
                continue
            write(out, pack(data))


if __name__ == "__main__":
    main()
