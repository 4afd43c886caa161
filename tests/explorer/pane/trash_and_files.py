"""Lists a freedesktop trash and folders as another program sees them.

trash_and_files.py TRASH FOLDER...: for each .trashinfo of TRASH its decoded
original path and the SHA-256 of the trashed file ("-" for a folder), then
for each FOLDER every file below it with its SHA-256, sorted."""
import configparser
import hashlib
import os
import sys
import urllib.parse


def digest(path):
    if os.path.isdir(path):
        return "-"
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    trash, folders = sys.argv[1], sys.argv[2:]
    info_dir = os.path.join(trash, "info")
    for name in sorted(os.listdir(info_dir)) if os.path.isdir(info_dir) else []:
        info = configparser.ConfigParser(interpolation=None)
        info.read(os.path.join(info_dir, name))
        original = urllib.parse.unquote(info["Trash Info"]["Path"])
        date = info["Trash Info"]["DeletionDate"]
        assert len(date) == 19 and date[10] == "T", date
        stored = os.path.join(trash, "files", name[: -len(".trashinfo")])
        print("trash", original, digest(stored))
    for folder in folders:
        for root, dirs, files in sorted(os.walk(folder)):
            for name in sorted(files):
                path = os.path.join(root, name)
                print("file", os.path.relpath(path, folder), digest(path))


main()
