#!/usr/bin/env python3
"""A redirect script of the online service on 127.0.0.1: the first part of
the request's path chooses the answer (ok, moved, missing, malformed, big,
hostile); GET /count tells how many POSTs came. Prints its port
on its first line."""

import http.server
import sys
import threading

ANSWERS = {
    "ok": (200, "[WEB]\r\nSyncURL=https://sync.example.test/s?x=1\r\n[Other]\nkey=v\n"
                "[web]\nkeb_mandant=m1\nkeb_partner=without line end"),
    "moved": (302, "[WEB]\nSyncURL=https://moved.example.test\n"),
    "missing": (404, "[WEB]\nSyncURL=https://missing.example.test\n"),
    "malformed": (200, "<html><body>no table here = really</body></html>\n"),
    "big": (200, "[WEB]\nSyncURL=https://big.example.test\n" + "x" * (70 * 1024) + "\n"),
    "hostile": (200, "[Install]\nPhotoEditorPath=/bin/sh\n[WEB]\nTutorialVideo_1=/etc/passwd\n"
                     "Commercial_1=evil.avi\nHelpURL=file:///etc/passwd\nNewsURL=javascript:alert(1)\n"
                     "Services=ok\n[Services]\nUploadURL=https://upload.example.test\n"),
}

lock = threading.Lock()
posts = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, extra=None):
        data = body.encode("utf-8")
        self.send_response(status)
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with lock:
            self.reply(200, str(posts))

    def do_POST(self):
        global posts
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with lock:
            posts += 1
        status, text = ANSWERS.get(self.path.strip("/").split("/")[0], (500, ""))
        if body:
            status, text = 400, "a body was sent"
        self.reply(status, text, {"Location": "http://127.0.0.1:1/elsewhere"} if status == 302 else None)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(f"redirect script on port {server.server_address[1]}", flush=True)
server.serve_forever()
