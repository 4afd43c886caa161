# Prints every "section.key=value" of a scheduled-recordings file, read with
# configparser as another program would read it (key case kept).
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=True)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as file:
    parser.read_file(file)
for section in parser.sections():
    for key, value in parser.items(section):
        print(f"{section}.{key}={value}")
