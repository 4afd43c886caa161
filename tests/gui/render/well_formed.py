# Reads documents separated by NUL bytes from stdin and prints one line per
# document: 1 when python's XML parser takes it as well-formed, else 0.
import sys
import xml.etree.ElementTree as ET

for doc in sys.stdin.buffer.read().split(b"\0"):
    try:
        ET.fromstring(doc)
        print(1)
    except ET.ParseError:
        print(0)
