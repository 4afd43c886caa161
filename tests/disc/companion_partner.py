#!/usr/bin/env python3
"""A companion program written apart from the program's own code: it listens
on its socket in $XDG_RUNTIME_DIR/tev4-companions, announces itself, answers
the announcements of others, and logs every message it receives as a JSON
line. While it waits for an answer it goes on serving its own socket, as the
program does."""
import argparse
import json
import os
import select
import signal
import socket
import struct
import sys
import time

HEADER = struct.Struct("<IIqqII")
MAGIC = 0x4E504D43
OPEN, CLOSE, SYNC = "CmOpenMessage", "CmCloseMessage", "CmSyncMessage"

args = None
listener = None
own = os.getpid()
partners = []


def folder():
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "tev4-companions")


def log(entry):
    with open(args.log, "a") as out:
        out.write(json.dumps(entry) + "\n")


def read_exact(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def serve(conn):
    try:
        conn.settimeout(2)
        magic, name_len, wparam, lparam, text_len, _ = HEADER.unpack(read_exact(conn, HEADER.size))
        if magic != MAGIC:
            return
        name = read_exact(conn, name_len).decode()
        text = read_exact(conn, text_len).decode("utf-8", "replace")
        log({"name": name, "w": wparam, "l": lparam, "text": text})
        handle(name, wparam, lparam)
        conn.sendall(struct.pack("<q", 1))
    except (EOFError, OSError):
        pass
    finally:
        conn.close()


def handle(name, wparam, lparam):
    if name == OPEN and lparam not in (0, own) and lparam not in partners:
        partners.append(lparam)
        send(lparam, OPEN, 0, own)
    elif name == CLOSE and lparam in partners:
        partners.remove(lparam)
    elif name == SYNC and wparam == 503 and args.ready:
        for partner in list(partners):
            send(partner, SYNC, 504, 0)


def send(to, name, wparam, lparam, text=""):
    """True when the partner handled the message within two seconds."""
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        conn.connect(os.path.join(folder(), str(to)))
        body = text.encode()
        conn.sendall(HEADER.pack(MAGIC, len(name), wparam, lparam, len(body), 0) + name.encode() + body)
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            ready, _, _ = select.select([conn, listener], [], [], 0.05)
            if listener in ready:
                serve(listener.accept()[0])
            if conn in ready:
                return len(conn.recv(8)) == 8
        return False
    except OSError:
        return False
    finally:
        conn.close()


def others():
    for name in os.listdir(folder()):
        if name.isdigit() and int(name) != own:
            yield int(name)


def leave(*_):
    for partner in others():
        send(partner, CLOSE, 0, own)
    os.unlink(os.path.join(folder(), str(own)))
    sys.exit(0)


def main():
    global args, listener
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--value", type=int, default=0, help="the wParam of the announcement")
    parser.add_argument("--announce", type=int, default=1, help="how often to announce")
    parser.add_argument("--ready", action="store_true", help="answer 503 with 504")
    parser.add_argument("--command", type=int, help="a command sent to every partner after the announcement")
    parser.add_argument("--once", action="store_true", help="announce, then leave")
    args = parser.parse_args()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(os.path.join(folder(), str(own)))
    listener.listen(10)
    signal.signal(signal.SIGTERM, leave)
    answered = []
    for _ in range(args.announce):
        for partner in others():
            answered.append(send(partner, OPEN, args.value, own))
    if args.command is not None:
        for partner in list(partners):
            send(partner, SYNC, args.command, 0)
    log({"announced": answered})
    if args.once:
        listener.close()
        os.unlink(os.path.join(folder(), str(own)))
        return
    while True:
        serve(listener.accept()[0])


if __name__ == "__main__":
    main()
