"""Reads a disc-maker module's .DIP file as an ini file and prints the
number of movies and each movie's file, one "Movie<i>=<path>" a line."""
import configparser
import sys

dip = configparser.ConfigParser(interpolation=None)
dip.optionxform = str
if not dip.read(sys.argv[1], encoding="utf-8"):
    print("error: cannot read %s" % sys.argv[1])
    sys.exit(1)
count = dip.getint("COMMON", "Movies")
print("Movies=%d" % count)
for i in range(count):
    print("Movie%d=%s" % (i, dip.get("Movie%d" % i, "Moviefile")))
