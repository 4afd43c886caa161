#!/usr/bin/env python3
"""Prints the frequency of the strongest partial of a wave file's left
channel from FROM to TO seconds, the peak bin interpolated, and the level
in dB, against that partial, of the strongest component 5 to 200 Hz beside
it (sidebands of a modulation).

    tone_frequency.py FILE FROM TO
"""
import sys
import wave

import numpy as np

path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
w = wave.open(path)
rate, channels = w.getframerate(), w.getnchannels()
x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)[:, 0].astype(np.float64)
part = x[int(start * rate):int(end * rate)]
spectrum = np.abs(np.fft.rfft(part * np.hanning(len(part))))
s = np.log(spectrum + 1e-9)
k = int(np.argmax(s))
d = 0.5 * (s[k - 1] - s[k + 1]) / (s[k - 1] - 2 * s[k] + s[k + 1])
distance = np.abs(np.arange(len(spectrum)) - k) * rate / len(part)
beside = spectrum[(distance >= 5) & (distance <= 200)]
print((k + d) * rate / len(part), 20 * np.log10(beside.max() / spectrum[k]))
