#!/usr/bin/env python3
"""make_loops.py FOLDER: the loop collection tev4 ships, made by additive
synthesis into FOLDER/Loops.

Four genres at three tempi give twelve style folders ("Pop 90" ...), each
with a BPM.inf holding its tempo and harmony table, and four instrument
folders: Drums and Melody with loops of one variant, Bass and Harmony with
each loop in the harmony steps 1, 4 and 5 (Bass1.wav, Bass4.wav, Bass5.wav).
Every loop is two bars long and rendered around a ring of exactly its
length, so the tails of the last notes sound at its start and the loop
repeats without a seam. Each file carries its tempo in a block of its own
as well, so that a loop laid into a movie is stretched to the movie's
tempo. Same script, same bytes: nothing here draws on the
clock or an unseeded generator.
"""

import io
import struct
import sys
import wave
import zlib
from functools import lru_cache
from pathlib import Path

import numpy as np

RATE = 22050
BARS = 2
STEPS = 16  # sixteenth notes per bar
TEMPI = (90, 105, 120)  # each gives a whole number of samples per beat
KEY = 48  # MIDI note of the tonic, C3
SCALE = (0, 2, 4, 5, 7, 9, 11)  # major
CHORD_NAMES = ("C", "Dm", "Em", "F", "G", "Am", "Bdim")
HARMONY_STEPS = (1, 4, 5)
PEAK = 0.8


class Genre:
    def __init__(self, name, kick, snare, hat, bass, chords, lead, brightness, fill):
        self.name = name
        self.kick, self.snare, self.hat = kick, snare, hat  # steps of one bar
        self.bass, self.chords, self.lead = bass, chords, lead
        self.brightness = brightness  # how slowly the harmonics fall off
        self.fill = fill  # the Break loop's second bar: snare steps


# The pitched parts play on the beat (the dance bass and chords on the
# off-beat) and the drums put their loud hits there, so that every loop
# heard alone shows its tempo; the genres differ in their grooves, sounds
# and lines. The melody adds the pick of a plucked string on each note.
QUARTERS = (0, 4, 8, 12)
OFFBEATS = (2, 6, 10, 14)
EIGHTHS = tuple(range(0, 16, 2))
GENRES = (
    Genre("Pop", (0, 8), (4, 12), EIGHTHS, QUARTERS, QUARTERS, QUARTERS, 1.4, (12, 14, 15)),
    Genre("Rock", (0, 8), (4, 12), EIGHTHS, QUARTERS, QUARTERS, QUARTERS, 1.0, (12, 13, 14, 15)),
    Genre("Dance", QUARTERS, (4, 12), OFFBEATS, OFFBEATS, OFFBEATS, QUARTERS, 1.2, (12, 14, 15)),
    Genre("Lounge", (0, 8), (4, 12), EIGHTHS, QUARTERS, QUARTERS, QUARTERS, 2.0, (12, 14, 15)),
)


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def envelope(n, attack, decay):
    """A short linear attack, then an exponential fall with the time constant `decay` (seconds)."""
    t = np.arange(n) / RATE
    env = np.exp(-t / decay)
    a = max(int(attack * RATE), 1)
    env[:a] *= np.linspace(0.0, 1.0, a, endpoint=False)
    return env


@lru_cache(maxsize=None)
def tone(note, brightness, length, decay):
    """A pitched note: harmonics k with amplitude 1/k^brightness, the higher ones fading faster."""
    n = int(length * RATE)
    t = np.arange(n) / RATE
    f = midi_hz(note)
    out = np.zeros(n)
    for k in range(1, 13):
        if k * f >= RATE / 2 * 0.9:
            break
        out += np.sin(2 * np.pi * k * f * t) / k**brightness * envelope(n, 0.004, decay / k**0.5)
    return out


def partials(seed, low, high, count):
    rng = np.random.default_rng(seed)
    return rng.uniform(low, high, count), rng.uniform(0, 2 * np.pi, count)


@lru_cache(maxsize=None)
def drum(kind):
    if kind == "kick":
        n = int(0.35 * RATE)
        t = np.arange(n) / RATE
        pitch = 45 + 90 * np.exp(-t / 0.03)
        phase = 2 * np.pi * np.cumsum(pitch) / RATE
        return np.sin(phase) * envelope(n, 0.001, 0.12)
    # Snare and hat: many inharmonic partials summed, a noise made of sines.
    low, high, count, decay, body = {"snare": (180, 5000, 60, 0.07, 0.5), "hat": (5000, 9500, 40, 0.025, 0.0)}[kind]
    n = int(8 * decay * RATE)
    t = np.arange(n) / RATE
    freqs, phases = partials(zlib.crc32(kind.encode()), low, high, count)
    out = np.sin(2 * np.pi * freqs[:, None] * t + phases[:, None]).sum(axis=0) / np.sqrt(count)
    out += body * np.sin(2 * np.pi * 190 * t) * 2
    return out * envelope(n, 0.0005, decay)


def accent(step, pattern, between=0.45):
    """Full strength on the pattern's pulse (its first note's place in the beat), softer between."""
    return 1.0 if step % 4 == pattern[0] % 4 else between


def add_ring(ring, sound, at, gain):
    """Adds the sound at sample `at`, wrapping what passes the end round to the start."""
    n = len(ring)
    end = at + len(sound)
    while end > n:  # sounds are shorter than a loop, but a loop may be short
        cut = n - at
        ring[at:] += gain * sound[:cut]
        sound, at, end = sound[cut:], 0, len(sound) - cut
    ring[at:end] += gain * sound


def chord_notes(step):
    """The triad on a scale step (1..7) around the key."""
    root = step - 1
    return [KEY + 12 * ((root + i) // 7) + SCALE[(root + i) % 7] for i in (0, 2, 4)]


class Loop:
    def __init__(self, bpm):
        self.step = int(round(60 * RATE / bpm)) // 4  # samples of a sixteenth
        self.ring = np.zeros(self.step * STEPS * BARS)

    def at(self, bar, step):
        return (bar * STEPS + step) * self.step

    def normalised(self):
        peak = np.abs(self.ring).max()
        return self.ring * (PEAK / peak) if peak > 0 else self.ring


def drums(genre, bpm, fill):
    loop = Loop(bpm)
    for bar in range(BARS):
        snare = genre.fill if fill and bar == BARS - 1 else genre.snare
        for s in genre.kick:
            add_ring(loop.ring, drum("kick"), loop.at(bar, s), accent(s, genre.kick))
        for s in snare:
            add_ring(loop.ring, drum("snare"), loop.at(bar, s), 0.6 if s % 4 == 0 else 0.3)
        for s in genre.hat:
            add_ring(loop.ring, drum("hat"), loop.at(bar, s), 0.5 * accent(s, genre.hat))
    return loop


def bass(genre, bpm, harmony_step):
    loop = Loop(bpm)
    root = chord_notes(harmony_step)[0] - 12
    for bar in range(BARS):
        for i, s in enumerate(genre.bass):
            note = root + (12 if genre.name == "Dance" and i % 2 else 0)
            add_ring(loop.ring, tone(note, genre.brightness + 0.6, 0.5, 0.18), loop.at(bar, s), accent(s, genre.bass))
    return loop


def chords(genre, bpm, harmony_step):
    loop = Loop(bpm)
    for bar in range(BARS):
        for s in genre.chords:
            for note in chord_notes(harmony_step):
                gain = 0.5 * accent(s, genre.chords)
                add_ring(loop.ring, tone(note + 12, genre.brightness, 0.7, 0.25), loop.at(bar, s), gain)
    return loop


def melody(genre, bpm, name):
    """A one-bar figure over the tonic chord drawn from the scale, played in
    every bar; the same for the same genre, tempo and name."""
    loop = Loop(bpm)
    rng = np.random.default_rng(zlib.crc32(f"{genre.name} {bpm} {name}".encode()))
    figure, degree = [], 0
    for s in genre.lead:
        # A new note each time: a repeated one barely sounds as a new beat.
        degree = int(rng.choice([d for d in (0, 2, 4, 7, 9) if d != degree]))
        figure.append((s, KEY + 12 + 12 * (degree // 7) + SCALE[degree % 7]))
    for bar in range(BARS):
        for s, note in figure:
            gain = accent(s, genre.lead)
            add_ring(loop.ring, tone(note, genre.brightness, 0.3, 0.06), loop.at(bar, s), 0.7 * gain)
            # The pick of a plucked string: the same sound on each beat,
            # whichever note the line takes.
            add_ring(loop.ring, drum("hat"), loop.at(bar, s), gain)
    return loop


def pako_chunk(bpm):
    """The wave's own tempo block, which the program's loader reads to
    stretch a loop to the movie's tempo: version 1, no colours, the tempo
    as a whole number, 4/4."""
    NONE = 0xFFFFFFFF
    body = struct.pack("<iIIIiiii", 1, NONE, NONE, NONE, bpm, 0, 4, 4).ljust(176, b"\0")
    return b"pako" + struct.pack("<I", len(body)) + body


def write_wave(path, loop, bpm):
    data = np.round(loop.normalised() * 32767).astype("<i2")
    out = io.BytesIO()
    with wave.open(out, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(data.tobytes())
    riff = bytearray(out.getvalue()) + pako_chunk(bpm)
    riff[4:8] = struct.pack("<I", len(riff) - 8)
    Path(path).write_bytes(bytes(riff))


def bpm_inf(bpm):
    lines = ["[Tempo]", f"BPM={bpm}", "", "[HarmonyTable]"]
    lines += [f"Sample{n}={name}" for n, name in enumerate(CHORD_NAMES, 1)]
    lines += ["Scale=Major", "InstrumentsWithHarmonies=Bass;Harmony", "InstrumentsWithoutHarmonies=Drums;Melody", ""]
    return "\r\n".join(lines)


def make_style(root, genre, bpm):
    style = root / f"{genre.name} {bpm}"
    files = {
        "Drums/Groove1.wav": drums(genre, bpm, False),
        "Drums/Break1.wav": drums(genre, bpm, True),
        "Melody/Lead1.wav": melody(genre, bpm, "Lead"),
        "Melody/Hook1.wav": melody(genre, bpm, "Hook"),
    }
    for n in HARMONY_STEPS:
        files[f"Bass/Bass{n}.wav"] = bass(genre, bpm, n)
        files[f"Harmony/Chords{n}.wav"] = chords(genre, bpm, n)
    for name, loop in files.items():
        (style / name).parent.mkdir(parents=True, exist_ok=True)
        write_wave(style / name, loop, bpm)
    (style / "BPM.inf").write_bytes(bpm_inf(bpm).encode("ascii"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_loops.py FOLDER")
    root = Path(sys.argv[1]) / "Loops"
    for genre in GENRES:
        for bpm in TEMPI:
            make_style(root, genre, bpm)


if __name__ == "__main__":
    main()
