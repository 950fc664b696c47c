#!/usr/bin/python3
"""Serves the browser edition's folder on 127.0.0.1: each file with its type, and its precompressed
.br or .gz form (Content-Encoding, Vary) when the browser accepts it.

Usage: serve.py FOLDER PORT   (PORT 0 picks a free one; the chosen port is printed first)"""
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
}


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/") or "index.html"
        # Only the folder's own plain files: no way up, no hidden files, no folders.
        if "/" in name or name.startswith(".") or os.path.splitext(name)[1] not in TYPES:
            return self.fail(404)
        file = os.path.join(self.folder, name)
        if not os.path.isfile(file):
            return self.fail(404)
        accepted = [p.split(";")[0].strip() for p in self.headers.get("Accept-Encoding", "").split(",")]
        encoding = None
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(file + ext):
                encoding, file = enc, file + ext
                break
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES[os.path.splitext(name)[1]])
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def fail(self, code):
        self.send_response(code)
        self.send_header("Content-Length", "0")
        self.end_headers()


def main():
    Handler.folder = os.path.abspath(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), Handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
