"""Lists a folder as the explorer's scanner should: name, kind (1 file, 2
folder), size and last-write time as a Windows file time; one tab-separated line
per entry, sorted by name."""
import os
import sys

EPOCH_AS_FILETIME = 116444736000000000

lines = []
for entry in os.scandir(sys.argv[1]):
    facts = entry.stat()
    folder = entry.is_dir()
    size = 0 if folder else facts.st_size
    ticks = facts.st_mtime_ns // 100 + EPOCH_AS_FILETIME
    lines.append(f"{entry.name}\t{2 if folder else 1}\t{size}\t{ticks}")
sys.stdout.buffer.write(("\n".join(sorted(lines)) + "\n").encode("utf-8", "surrogateescape"))
