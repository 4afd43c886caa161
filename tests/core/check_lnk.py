"""Shell link helper for the shortcut tests, written from the file format
description independently of the program's own reader and writer.

  header <file>          prints flags, icon index, show command and hot key
  make <file> <variant>  writes a link as other programs write them:
      ansi     8-bit strings (Windows-1252), an item-id list, a local path
      network  a network share path besides the local one
      relative only a relative path and an environment-variable target block
      noicon   a local path to a missing file and no icon location
"""
import struct
import sys

CLSID = bytes([0x01, 0x14, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])


def header(path):
    data = open(path, "rb").read()
    size, = struct.unpack_from("<I", data, 0)
    assert size == 0x4C and data[4:20] == CLSID, "not a shell link"
    flags, attrs = struct.unpack_from("<II", data, 20)
    icon, show, hotkey = struct.unpack_from("<iIH", data, 56)
    print(f"flags={flags:#x} icon={icon} show={show} hotkey={hotkey:#x}")


def counted(text):
    raw = text.encode("cp1252")
    return struct.pack("<H", len(raw)) + raw


def link_info(local, network=None, suffix=""):
    volume = struct.pack("<IIII", 0x10 + 5, 3, 0x1234, 0x10) + b"DATA\0"
    local_raw = local.encode("cp1252") + b"\0"
    suffix_raw = suffix.encode("cp1252") + b"\0"
    net = b""
    if network:
        name = network.encode("cp1252") + b"\0"
        net = struct.pack("<IIIII", 0x14 + len(name), 0x2, 0x14, 0, 0x20000) + name
    hdr = 0x1C
    volume_off = hdr
    local_off = volume_off + len(volume)
    net_off = local_off + len(local_raw) if network else 0
    suffix_off = local_off + len(local_raw) + len(net)
    flags = 0x1 | (0x2 if network else 0)
    body = volume + local_raw + net + suffix_raw
    total = hdr + len(body)
    return struct.pack("<IIIIIII", total, hdr, flags, volume_off, local_off, net_off, suffix_off) + body


def make(path, variant):
    flags = 0
    body = b""
    strings = []
    icon_index = 0
    extra = b""
    if variant in ("ansi", "network"):
        flags |= 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x40
        idlist = struct.pack("<H", 6) + struct.pack("<H", 4) + b"\xAB\xCD" + struct.pack("<H", 0)
        body += idlist
        if variant == "ansi":
            body += link_info("C:\\Video\\Caff\xe8 10\xb0.avi")
        else:
            body += link_info("C:\\Video\\clip.avi", "\\\\server\\share", "Video\\clip.avi")
        strings = ["Descrizione \xe8", "C:\\Video", "/play", "C:\\Icons\\app.ico"]
        icon_index = -2
    elif variant == "relative":
        flags |= 0x8 | 0x200
        strings = ["..\\media\\clip.avi"]
        target = "%TEV4_LNK_ROOT%\\clip.avi"
        ansi = target.encode("cp1252").ljust(260, b"\0")
        wide = target.encode("utf-16-le").ljust(520, b"\0")
        extra = struct.pack("<II", 0x314, 0xA0000001) + ansi + wide
    elif variant == "noicon":
        flags |= 0x2 | 0x4
        body += link_info("/nonexistent/tev4/missing.avi")
        strings = ["no icon"]
    else:
        raise SystemExit("unknown variant")
    hdr = struct.pack("<I", 0x4C) + CLSID + struct.pack("<II", flags, 0x20) + b"\0" * 24
    hdr += struct.pack("<IiIHHII", 1234, icon_index, 7, 0x0641, 0, 0, 0)
    data = hdr + body + b"".join(counted(s) for s in strings) + extra + struct.pack("<I", 0)
    open(path, "wb").write(data)


if __name__ == "__main__":
    if sys.argv[1] == "header":
        header(sys.argv[2])
    else:
        make(sys.argv[2], sys.argv[3])
