"""An online album service on 127.0.0.1 for the album tests.

Lists are lines of tab-separated fields, texts percent-encoded. Only the
e-mail me@example.org with the password "right" logs in; every other call
needs the token of the login. Uploads, creations and deletions are written
to the log file given as the first argument, one line each, an upload with
the SHA-256 of the bytes received.

While a file "slow-files" lies beside the log, a media file is sent in two
halves: the second once the file "release-slow" lies there too, or never
when the client gives up. While a file "huge-sizes" lies there, every
item claims a size of 2^60 bytes.

With a count and a size after the log file, a folder "Bulk" holds an album
"Many" of that many pictures of that many bytes each, for the benchmarks.
"""
import hashlib
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TOKEN = "t0ken"
# A 2 x 2 PNG, red, green, blue and white.
THUMBNAIL = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001249444154789c63f8cfc0c000c20cff"
    "8100001fee05fb0bd9688b0000000049454e44ae426082")

FOLDERS = [(1, "Trips"), (0, "Loose"), (2, "..")]
ALBUMS = {1: [(10, "Summer", "1,2,3"), (11, "../../escape", "5")], 2: [], 0: [(12, "Sciolti", "1")]}
# id, name, kind, size, time, bytes
ITEMS = {
    10: [(100, "holiday", 1, b"holiday picture bytes"), (101, "clip.wmv", 4, b"clip bytes"),
         (102, "../../../evil", 1, b"evil bytes")],
    11: [],
    0: [(103, "loose.mp3", 2, b"loose song")],
    12: [(104, "sunset.jpg", 1, b"sunset bytes")],
}
if len(sys.argv) > 3:
    FOLDERS.append((3, "Bulk"))
    ALBUMS[3] = [(13, "Many", "1")]
    ITEMS[13] = [(1000 + i, "m%04d" % i, 1, os.urandom(int(sys.argv[3]))) for i in range(int(sys.argv[2]))]
BY_ID = {item[0]: item for items in ITEMS.values() for item in items}
TIME = 132000000000000000


def escaped(text):
    return urllib.parse.quote(str(text), safe="")


def row(*fields):
    return "\t".join(escaped(f) for f in fields) + "\n"


def beside(name):
    return os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), name)


def size(body):
    return 1 << 60 if os.path.exists(beside("huge-sizes")) else len(body)


class Handler(BaseHTTPRequestHandler):
    # Connections stay open between requests, as a real service's do.
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", kind="text/plain"):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_slowly(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        half = len(body) // 2
        self.wfile.write(body[:half])
        self.wfile.flush()
        while not os.path.exists(beside("release-slow")):
            time.sleep(0.05)
        try:
            self.wfile.write(body[half:])
        except OSError:
            pass  # the client went away

    def record(self, line):
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(line + "\n")

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def authorised(self):
        if self.headers.get("Authorization") == "Bearer " + TOKEN:
            return True
        self.answer(401)
        return False

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        form = urllib.parse.parse_qs(self.body().decode())
        if url.path == "/login":
            self.record("login " + url.query)
            if form.get("email") == ["me@example.org"] and form.get("password") == ["right"]:
                return self.answer(200, TOKEN + "\n")
            return self.answer(401)
        if not self.authorised():
            return
        parts = url.path.strip("/").split("/")
        if url.path == "/logout":
            self.record("logout")
        elif parts == ["folders"]:
            self.record("folder " + form["name"][0])
        elif len(parts) == 3 and parts[0] == "folders" and parts[2] == "albums":
            self.record("album " + parts[1] + " " + form["name"][0] + " " + form["types"][0])
        else:
            return self.answer(404)
        self.answer(200)

    def do_PUT(self):
        if not self.authorised():
            return
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        data = self.body()
        self.record("upload " + url.path.split("/")[2] + " " + query["name"][0] + " " + query["kind"][0] + " " +
                    query["size"][0] + " " + hashlib.sha256(data).hexdigest())
        self.answer(200)

    def do_DELETE(self):
        if not self.authorised():
            return
        self.record("delete " + self.path.split("/")[2])
        self.answer(200)

    def do_GET(self):
        if not self.authorised():
            return
        parts = urllib.parse.urlsplit(self.path).path.strip("/").split("/")
        if parts == ["folders"]:
            # The list ends with a blank line, which names no folder.
            return self.answer(200, "".join(row(i, n, len(ALBUMS.get(i, []))) for i, n in FOLDERS) + "\n")
        if len(parts) == 3 and parts[0] == "folders":
            return self.answer(200, "".join(row(*album) for album in ALBUMS.get(int(parts[1]), [])))
        if len(parts) == 3 and parts[0] == "albums":
            items = ITEMS.get(int(parts[1]), [])
            return self.answer(200, "".join(row(i, n, k, size(b), TIME) for i, n, k, b in items))
        if parts[0] == "items" and int(parts[1]) in BY_ID:
            i, n, k, b = BY_ID[int(parts[1])]
            if len(parts) == 2:
                return self.answer(200, row(i, n, k, size(b), TIME))
            if parts[2] == "file":
                if not os.path.exists(beside("slow-files")):
                    return self.answer(200, b, "application/octet-stream")
                return self.answer_slowly(b)
            if parts[2] == "thumbnail":
                return self.answer(200, THUMBNAIL, "image/png")
        self.answer(404)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("album service on port", server.server_address[1], flush=True)
server.serve_forever()
