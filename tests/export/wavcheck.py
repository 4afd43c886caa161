"""Reads a wave file with python's wave module and prints what the export
tests compare: the format, the length and, per channel, where sound begins,
the peak and the zero crossings of the first channel."""
import json
import struct
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
    data = w.readframes(frames)
values = struct.unpack("<%dh" % (len(data) // 2), data)
report = {"channels": channels, "bits": width * 8, "rate": rate, "frames": frames, "first": [], "peak": []}
for c in range(channels):
    samples = values[c::channels]
    first = next((i for i, v in enumerate(samples) if abs(v) > 200), -1)
    report["first"].append(first)
    report["peak"].append(max((abs(v) for v in samples), default=0))
left = values[0::channels]
# Stretches of sound in the first channel: gaps under 200 samples (the quiet
# parts of a wave around its zero crossings) do not end a stretch.
runs, begin, last = [], None, None
for i, v in enumerate(left):
    if abs(v) > 200:
        if begin is None or i - last > 200:
            if begin is not None:
                runs.append([begin, last])
            begin = i
        last = i
if begin is not None:
    runs.append([begin, last])
report["runs"] = [x for run in runs for x in run]
report["crossings"] = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
print(json.dumps(report))
