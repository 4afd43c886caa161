"""Independent zip reader and writer for the tests (python's zipfile).
  list ARCHIVE              prints 'name<TAB>content' per entry
  make ARCHIVE NAME=TEXT... writes entries; a name starting with 'link:' is
                            stored as a symbolic link to TEXT"""
import sys
import zipfile

mode, archive = sys.argv[1], sys.argv[2]
if mode == "list":
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            print(f"{info.filename}\t{z.read(info).decode()}")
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
