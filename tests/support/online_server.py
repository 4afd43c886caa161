"""The online service on 127.0.0.1 for the upload tests.

Lists are lines of tab-separated fields, texts percent-encoded. One account
logs in: me@example.org with the password "right"; a wrong password gets
401, every other call needs the login's token. Albums live in folder 0.
Uploads are kept in the folder given as the first argument: the bytes under
"<album id>/<name>" and one line of "uploads.log" each (album, name, kind,
size, SHA-256, and "date=" with the item's date when it has one). Logins are logged by e-mail address and outcome only.
"/accounts/N" gives login service N's texts; "/mandators" lists the online menu's entries; "/services/setting.ini" answers the services' settings to the query the
program sends (language 0x0410, components 1, 1, 1), "/services/setup" the
services' setup page; other paths below "/services" fail.
"/communities" lists the video communities (id, name, login service, then
category id and name pairs); a video put below "/communities/N/videos" is
kept under "community-N/<name>" with a line "community N name title
description keywords category private SHA-256" in "uploads.log", and
"/communities/N/finish" logs "finish N".
The content catalogue lives below "/brinlo/": its start page shows the query
it was asked with (in the paragraph "query: ..."), links the files of the
folder "catalogue" inside the first argument's folder and shows the picture
"/brinlo/pictures/logo.png"; "/brinlo/files/NAME" serves such a file as a
download (".MIS" as "orvex/content" in chunks, the others as
"application/octet-stream"; "?chunked=1" in chunks without a
length); "/brinlo/broken/NAME" announces the file's length and stops
halfway; "/brinlo/slow" answers once the file "release-slow" exists in the
first argument's folder.
"/news" serves the file "news.xml" of the first argument's folder as the
news feed (404 while there is none) and logs "news" with its query.
The service pages: "/webpage" and "/vandrel" answer the logged-in user's
web page and media organiser ("vandrel" logged); "/connections/N?user=U"
the address of service link N and its parameters (the user echoed, the
service number), logged "connection N U" (404 for the album's service 2); "/knowledge?kind=K&search=S" the
knowledge page of the kind, logged "knowledge K S"; a file posted as the
form field "file" to "/sendfile" is logged "sendfile NAME SHA-256".
The port is printed on the first line.
"""
import email.parser
import email.policy
import hashlib
import html
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TOKEN = "up-t0ken"
ACCOUNT = ("me@example.org", "right")
FOLDER = sys.argv[1]
ALBUMS = [[1, "Vacanze", "1,4"]]
LOCK = threading.Lock()
# The login services' texts: registration and forgot-password addresses,
# unused, display name, terms address, login label. Service 5 has no
# addresses; "Servizio Foto" begins the name of service 9, listed first.
ACCOUNTS = {n: ("https://reg.example/%d" % n, "https://forgot.example/%d" % n, "", "Servizio %d" % n,
                "https://terms.example/", "E-mail:") for n in list(range(2, 10)) + list(range(13, 18))}
ACCOUNTS[2] = ("https://reg.example/2", "https://forgot.example/2", "", "Album & Foto", "", "")
ACCOUNTS[5] = ("", "", "", "Servizio senza indirizzi", "", "")
ACCOUNTS[9] = ACCOUNTS[9][:3] + ("Servizio Foto Plus",) + ACCOUNTS[9][4:]
ACCOUNTS[7] = ACCOUNTS[7][:3] + ("servizio foto",) + ACCOUNTS[7][4:]
# The online menu's entries: kind, run flags, mode, text, address.
# The service links' addresses by kind: plain http to another host gets no
# parameters, an empty address falls back to the installation's link.
CONNECTIONS = {6: "https://site.example/6", 8: "http://plain.example/blog", 10: "", 12: "",
               13: "https://podcast.example/13", 14: "https://shop.example/14"}
# The video communities: id, name, login service, category id and name pairs.
COMMUNITIES = [(31, "Video & Amici", 17, 1, "Film", 2, "Musica & Danza"), (32, "Clip", 5)]
MANDATORS = [(4, "0x0", 0, "Carica su Vandrel", ""), (6, "0x0", 6, "Vandrel nel browser", "https://vandrel.example/"),
             (3, "0x1000", 1, "Media su Vandrel", ""), (1, "0x0", 0, "File & foto scelti", "")]


def escaped(text):
    return urllib.parse.quote(str(text), safe="")


def row(*fields):
    return "\t".join(escaped(f) for f in fields) + "\n"


def log(line):
    with LOCK, open(os.path.join(FOLDER, "uploads.log"), "a", encoding="utf-8") as out:
        out.write(line + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", content_type="text/plain"):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def authorised(self):
        if self.headers.get("Authorization") == "Bearer " + TOKEN:
            return True
        self.answer(401)
        return False

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/sendfile":
            return self.take_sent_file()
        form = urllib.parse.parse_qs(self.body().decode())
        if url.path == "/login":
            ok = (form.get("email", [""])[0], form.get("password", [""])[0]) == ACCOUNT
            log("login " + form.get("email", [""])[0] + (" ok" if ok else " refused"))
            return self.answer(200, TOKEN + "\n") if ok else self.answer(401)
        if not self.authorised():
            return
        if url.path == "/logout":
            return self.answer(200)
        parts = url.path.strip("/").split("/")
        if len(parts) == 3 and parts[0] == "communities" and parts[2] == "finish":
            log("finish " + str(int(parts[1])))
            return self.answer(200)
        if url.path == "/folders/0/albums":
            with LOCK:
                album = [max(a[0] for a in ALBUMS) + 1, form["name"][0], form.get("types", [""])[0]]
                ALBUMS.append(album)
            log("album " + str(album[0]) + " " + album[1])
            return self.answer(200)
        self.answer(404)

    def take_sent_file(self):
        head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type")).encode()
        message = email.parser.BytesParser(policy=email.policy.default).parsebytes(head + self.body())
        for part in message.iter_parts():
            if part.get_param("name", header="content-disposition") == "file":
                data = part.get_payload(decode=True)
                log("sendfile " + os.path.basename(part.get_filename() or "") + " " + hashlib.sha256(data).hexdigest())
                return self.answer(200)
        self.answer(400)

    def service_page(self, url):
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        if len(parts) == 2 and parts[0] == "connections" and parts[1].isdigit():
            kind, user = int(parts[1]), query.get("user", [""])[0]
            if kind not in CONNECTIONS:
                return self.answer(404)
            log("connection %d %s" % (kind, user))
            return self.answer(200, row("address", CONNECTIONS[kind]) + row("user", user) + row("service", kind))
        if url.path == "/knowledge":
            kind, search = query.get("kind", [""])[0], query.get("search", [""])[0]
            log("knowledge %s %s" % (kind, search))
            return self.answer(200, row("https://knowledge.example/%s?q=%s" % (kind, escaped(search))))
        if not self.authorised():
            return
        if url.path == "/webpage":
            return self.answer(200, row("https://pages.example/me"))
        log("vandrel")
        self.answer(200, row("https://vandrel.example/organiser"))

    def do_PUT(self):
        if not self.authorised():
            self.body()
            return
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        query = urllib.parse.parse_qs(url.query)
        name = os.path.basename(query["name"][0])
        community = len(parts) == 3 and parts[0] == "communities" and parts[2] == "videos"
        if len(parts) != 3 or not (parts[0] == "albums" or community) or not name or name in (".", ".."):
            self.body()
            return self.answer(404)
        folder = ("community-" if community else "") + str(int(parts[1]))
        digest = self.keep(folder, name)
        if community:
            log(" ".join(["community", parts[1], name] + [escaped(query[k][0]) for k in ("title", "description", "keywords",
                                                                               "category", "private")] +
                         [digest]))
        else:
            log("upload " + folder + " " + name + " " + query["kind"][0] + " " + query["size"][0] + " " + digest +
                "".join(" date=" + date for date in query.get("date", [])))
        self.answer(200)

    def keep(self, folder, name):
        os.makedirs(os.path.join(FOLDER, folder), exist_ok=True)
        digest = hashlib.sha256()
        left = int(self.headers.get("Content-Length", "0"))
        with open(os.path.join(FOLDER, folder, name), "wb") as out:
            while left > 0:
                chunk = self.rfile.read(min(left, 1 << 20))
                if not chunk:
                    break
                left -= len(chunk)
                digest.update(chunk)
                out.write(chunk)
        return digest.hexdigest()

    def chunked(self, status, content_type, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Transfer-Encoding", "chunked")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        step = 256 * 1024
        for at in range(0, len(body), step):
            part = body[at:at + step]
            self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def catalogue(self, url):
        files = os.path.join(FOLDER, "catalogue")
        name = url.path.rsplit("/", 1)[-1]
        if url.path in ("/brinlo", "/brinlo/"):
            listed = sorted(os.listdir(files)) if os.path.isdir(files) else []
            links = "".join('<li><a href="files/%s">%s</a></li>' % (escaped(n), html.escape(n)) for n in listed)
            page = ("<html><head><title>Brinlo</title><script>alert(1)</script></head><body>"
                    "<h1>Catalogo</h1><p>query: %s</p><img src=\"/brinlo/pictures/logo.png\">"
                    "<p>Musica e foto per il tuo film.</p><ul>%s</ul></body></html>") % (html.escape(url.query), links)
            return self.answer(200, page, "text/html; charset=utf-8")
        if url.path == "/brinlo/slow":
            while not os.path.exists(os.path.join(FOLDER, "release-slow")):
                time.sleep(0.05)
            return self.answer(200, "<html><head><title>Lenta</title></head><body><p>arrivata</p></body></html>",
                               "text/html")
        if url.path == "/brinlo/pictures/logo.png":
            logo = os.path.join(FOLDER, "logo.png")
            if os.path.exists(logo):
                with open(logo, "rb") as source:
                    return self.answer(200, source.read(), "image/png")
            return self.answer(404)
        path = os.path.join(files, name)
        if "/" in name or name.startswith(".") or not os.path.isfile(path):
            return self.answer(404)
        with open(path, "rb") as source:
            body = source.read()
        kind = "application/octet-stream"
        if url.path.startswith("/brinlo/broken/"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if name.upper().endswith(".MIS"):
            return self.chunked(200, "orvex/content", body)
        if "chunked=1" in url.query:
            return self.chunked(200, kind, body, [("Content-Disposition", 'attachment; filename="%s"' % name)])
        self.answer(200, body, kind)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/brinlo" or url.path.startswith("/brinlo/"):
            return self.catalogue(url)
        if url.path == "/news":
            log("news " + url.query)
            try:
                with open(os.path.join(FOLDER, "news.xml"), "rb") as feed:
                    return self.answer(200, feed.read(), "application/rss+xml")
            except OSError:
                return self.answer(404)
        if url.path in ("/webpage", "/vandrel", "/knowledge") or url.path.startswith("/connections/"):
            return self.service_page(url)
        if url.path.startswith("/services/"):
            log("settings " + url.path[len("/services/"):] + " " + url.query)
            query = urllib.parse.parse_qs(url.query)
            if url.path == "/services/setting.ini" and query == {"langid": ["00000410"], "keb": ["1"], "utz": ["1"],
                                                                  "jvq": ["1"]}:
                return self.answer(200, "[Services]\nCount=13\n")
            if url.path == "/services/setup":
                return self.answer(200, "<html><body><h1>Servizi online</h1><p>Scegli i servizi.</p></body></html>",
                                   "text/html")
            return self.answer(404)
        if url.path.startswith("/accounts/") and url.path[len("/accounts/"):].isdigit():
            texts = ACCOUNTS.get(int(url.path[len("/accounts/"):]))
            return self.answer(200, row(*texts)) if texts else self.answer(404)
        if url.path == "/mandators":
            return self.answer(200, "".join(row(*m) for m in MANDATORS))
        if url.path == "/communities":
            return self.answer(200, "".join(row(*c) for c in COMMUNITIES))
        if not self.authorised():
            return
        parts = urllib.parse.urlsplit(self.path).path.strip("/").split("/")
        if parts == ["folders"]:
            return self.answer(200, row(0, "Album", len(ALBUMS)))
        if parts == ["folders", "0", "albums"]:
            with LOCK:
                return self.answer(200, "".join(row(*album) for album in ALBUMS))
        self.answer(404)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("online service on port", server.server_address[1], flush=True)
server.serve_forever()
