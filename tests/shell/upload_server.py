#!/usr/bin/env python3
"""A loopback upload server: takes multipart POSTs on 127.0.0.1, appends
each request's path and query to <folder>/requests.txt and stores every
uploaded file under <folder>/<its file name>. Answers with the status given
(default 200). Prints "port N" first."""

import email.parser
import email.policy
import http.server
import os
import sys

folder = sys.argv[1]
status = int(sys.argv[2]) if len(sys.argv) > 2 else 200


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(folder, "requests.txt"), "a", encoding="utf-8") as record:
            record.write(self.path + "\n")
        head = f"Content-Type: {self.headers.get('Content-Type')}\r\n\r\n".encode()
        message = email.parser.BytesParser(policy=email.policy.default).parsebytes(head + body)
        for part in message.iter_parts():
            name = part.get_filename()
            if name:
                with open(os.path.join(folder, os.path.basename(name)), "wb") as out:
                    out.write(part.get_payload(decode=True))
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()
