"""Independent zip reader and writer for the tests (python's zipfile).
  list ARCHIVE              prints 'name<TAB>content' per entry
  make ARCHIVE NAME=TEXT... writes entries; a name starting with 'link:' is
                            stored as a symbolic link to TEXT
  zeros ARCHIVE NAME BYTES deflate|bzip2
                            writes NAME holding BYTES zero bytes
  understate ARCHIVE [BYTES] writes "a.txt", then a deflated "b.txt" of
                            BYTES (10) bytes whose plain size claims half, or
                            65536 when BYTES is larger
  shared ARCHIVE COUNT      writes COUNT directory entries that all point at
                            one stored entry of 1000 bytes
  zip64 ARCHIVE NAME=TEXT...
                            writes stored entries whose directory entries
                            give their sizes in a zip64 field only"""
import struct
import sys
import zipfile

mode, archive = sys.argv[1], sys.argv[2]
if mode == "list":
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            print(f"{info.filename}\t{z.read(info).decode()}")
elif mode == "zeros":
    method = zipfile.ZIP_BZIP2 if sys.argv[5] == "bzip2" else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(archive, "w", method, compresslevel=9) as z:
        z.writestr(sys.argv[3], bytes(int(sys.argv[4])))
elif mode == "understate":
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    claim = 65536 if size > 65536 else size // 2
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("a.txt", "first")
        z.writestr("b.txt", bytes(i % 251 for i in range(size)), zipfile.ZIP_DEFLATED)
    data = bytearray(open(archive, "rb").read())
    # The plain size of b.txt, in its local header and its directory entry.
    local = data.index(b"PK\x03\x04", 1)
    struct.pack_into("<I", data, local + 22, claim)
    central = data.index(b"PK\x01\x02", data.index(b"PK\x01\x02") + 1)
    struct.pack_into("<I", data, central + 24, claim)
    open(archive, "wb").write(bytes(data))
elif mode == "shared":
    import zlib
    body = b"x" * 1000
    crc = zlib.crc32(body)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, crc, 1000, 1000, 5, 0) + b"a.txt" + body
    directory = b""
    count = int(sys.argv[3])
    for i in range(count):
        name = b"f%03d.txt" % i
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, crc, 1000, 1000,
                                 len(name), 0, 0, 0, 0, 0, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), len(local), 0)
    open(archive, "wb").write(local + directory + end)
elif mode == "zip64":
    import zlib
    local, directory = b"", b""
    for item in sys.argv[3:]:
        name, text = (part.encode() for part in item.split("=", 1))
        crc = zlib.crc32(text)
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, crc, len(text), len(text), len(name),
                             0) + name + text
        extra = struct.pack("<HHQQ", 1, 16, len(text), len(text))
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF,
                                 0xFFFFFFFF, len(name), len(extra), 0, 0, 0, 0, offset) + name + extra
    count = len(sys.argv) - 3
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), len(local), 0)
    open(archive, "wb").write(local + directory + end)
else:
    with zipfile.ZipFile(archive, "w") as z:
        for item in sys.argv[3:]:
            name, text = item.split("=", 1)
            if name.startswith("link:"):
                info = zipfile.ZipInfo(name[5:])
                info.create_system = 3
                info.external_attr = (0o120777 << 16)
                z.writestr(info, text)
            else:
                z.writestr(name, text)
