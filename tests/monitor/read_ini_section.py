# Prints "key=value" lines of one ini section, read with configparser.
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1])
for key, value in parser.items(sys.argv[2]):
    print(f"{key}={value}")
