"""Reads the disc-maker initialisation record and callback table a module
was handed (raw bytes) and checks their layout on a 64-bit system: every
32-bit field in its place, every pointer 8 bytes wide."""
import struct
import sys

INIT = struct.Struct("<I4xQQQIII4xQQQQ")
WORDS = 74
# The words that hold a callback; 41 to 43 share one function. Word 48,
# the buffer conversion, only when it is switched on (third argument "48").
FILLED = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 37, 41,
          42, 43, 44, 45, 46, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 69}


def fail(text):
    print(text)
    sys.exit(1)


def main(init_path, table_path, extra=None):
    init = open(init_path, "rb").read()
    if len(init) != INIT.size:
        fail("record of %d bytes" % len(init))
    (size, table, title, caption, reserved, flags, host, config, temp, videos, encoder) = INIT.unpack(init)
    if size != 80 or not table or not caption or not config or not temp:
        fail("size %d table %x caption %x config %x temp %x" % (size, table, caption, config, temp))
    if reserved != 0 or flags != 0x49038088 or host != 0x54455634:
        fail("reserved %x flags %x host %x" % (reserved, flags, host))
    # Bits 0 and 1 always; with the default encoder setting "H264" bit 3.
    if encoder != 0x3 | 0x8:
        fail("encoder flags %x" % encoder)

    words = open(table_path, "rb").read()
    if len(words) != 8 * WORDS:
        fail("table of %d bytes" % len(words))
    values = struct.unpack("<I4x%dQ" % (WORDS - 1), words)
    if values[0] != 8 * WORDS:
        fail("table size %d" % values[0])
    filled = {word for word in range(1, WORDS) if values[word]}
    if filled != (FILLED | {48} if extra == "48" else FILLED):
        fail("filled words %s" % sorted(filled))
    if not values[41] == values[42] == values[43]:
        fail("words 41 to 43 differ")
    if len({values[20], values[33], values[41]}) != 3:
        fail("the constant answers share a function")


if __name__ == "__main__":
    main(*sys.argv[1:4])
