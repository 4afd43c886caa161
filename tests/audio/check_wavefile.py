"""Independent checks of the wave files of the audio tests.

usage:
  check_wavefile.py check WAV FRAMES CHANNELS RATE      python's wave module reads
                                                         a file we wrote: format and
                                                         the sample ramp i * 37 - 1800
  check_wavefile.py dump WAV OUT                         writes the file's samples as
                                                         little-endian int32 (8-bit as
                                                         stored minus 128)
"""
import struct
import sys
import wave


def check(path, frames, channels, rate):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == channels, w.getnchannels()
        assert w.getsampwidth() == 2, w.getsampwidth()
        assert w.getframerate() == rate, w.getframerate()
        assert w.getnframes() == frames, (w.getnframes(), frames)
        data = w.readframes(frames)
    values = list(struct.unpack("<%dh" % (frames * channels), data))
    expected = [i * 37 - 1800 for i in range(frames * channels)]
    assert values == expected, "sample data differs"


def chunks(path):
    # a plain RIFF walk: sox writes 24-bit files in the extensible format,
    # which the wave module does not take
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[:4] == b"RIFF" and blob[8:12] == b"WAVE"
    pos = 12
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        yield cid, blob[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)


def dump(path, out):
    width, data = None, None
    for cid, body in chunks(path):
        if cid == b"fmt ":
            width = struct.unpack("<H", body[14:16])[0] // 8
        elif cid == b"data":
            data = body
    values = []
    for k in range(0, len(data), width):
        chunk = data[k:k + width]
        if width == 1:
            values.append(chunk[0] - 128)
        else:
            values.append(int.from_bytes(chunk, "little", signed=True))
    with open(out, "wb") as f:
        f.write(struct.pack("<%di" % len(values), *values))


def main():
    if sys.argv[1] == "check":
        check(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        dump(sys.argv[2], sys.argv[3])
    print("ok")


if __name__ == "__main__":
    main()
