#!/usr/bin/env python3
"""Prints the text of the first element an ElementTree path finds in an XML
file (its whole text content), with namespaces given as "p=uri"; an
independent reading of the program's XPath answers."""

import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
namespaces = dict(item.split("=", 1) for item in sys.argv[3].split()) if len(sys.argv) > 3 and sys.argv[3] else {}
found = root.find(sys.argv[2], namespaces)
print("".join(found.itertext()) if found is not None else "none")
