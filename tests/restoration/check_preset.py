"""Reads an FFT-filter preset pair independently of the program: the ".frf"
ini with configparser, its ".frfx" curve with struct '<1024f'.

usage:
  check_preset.py FRF
      prints "key=value" for every key of section FFT-Filter-Parameter in
      file order, then "curvebytes=N" and "curve[i]=v" for i in 0, 1, 512,
      1023 (shortest float text); fails unless the curve file holds exactly
      4096 bytes
"""
import configparser
import struct
import sys


def main():
    frf = sys.argv[1]
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read(frf)
    for key, value in ini["FFT-Filter-Parameter"].items():
        print(f"{key}={value}")
    with open(frf + "x", "rb") as f:
        raw = f.read()
    print(f"curvebytes={len(raw)}")
    if len(raw) != 4096:
        return 1
    curve = struct.unpack("<1024f", raw)
    for i in (0, 1, 512, 1023):
        print(f"curve[{i}]={curve[i]:g}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
