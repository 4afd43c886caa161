"""Compares a wave file with raw 16-bit PCM: python's wave module reads the
wave file; the raw file has `channels` interleaved channels, of which the
wave file must hold those from `first` on. Prints the result as key=value."""
import array
import sys
import wave

path, raw_path, channels, first = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
with wave.open(path, "rb") as w:
    own = w.getnchannels()
    frames = w.getnframes()
    data = array.array("h", w.readframes(frames))
raw = array.array("h", open(raw_path, "rb").read())
raw_frames = len(raw) // channels
expected = array.array("h")
for f in range(raw_frames):
    expected.extend(raw[f * channels + first:f * channels + first + own])
print(f"channels={own} rate={w.getframerate()} frames={frames} reference={raw_frames} "
      f"equal={int(data == expected)}")
