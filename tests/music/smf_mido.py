"""Standard MIDI Files read and written by mido, the independent side of the
SMF tests. Usage: smf_mido.py dump FILE  (one line per message: track, delta,
then the message as mido prints it), or smf_mido.py make FILE (two tracks of
known content, format 1, 96 ticks per quarter), or smf_mido.py song FILE JSON
({"type": t, "ticks": n, "tracks": [[[kind, delta, {fields}], ...], ...]},
meta kinds as mido names them)."""
import json
import sys

import mido


def dump(path):
    song = mido.MidiFile(path)
    print("type", song.type, "ticks", song.ticks_per_beat, "tracks", len(song.tracks))
    for number, track in enumerate(song.tracks):
        for message in track:
            print(number, message.time, message.copy(time=0))


def make(path):
    song = mido.MidiFile(type=1, ticks_per_beat=96)
    first = mido.MidiTrack()
    first.append(mido.MetaMessage("set_tempo", tempo=400000, time=0))
    first.append(mido.Message("program_change", channel=2, program=19, time=10))
    first.append(mido.Message("note_on", channel=2, note=64, velocity=90, time=0))
    first.append(mido.Message("note_on", channel=2, note=64, velocity=0, time=96))
    first.append(mido.MetaMessage("set_tempo", tempo=500000, time=48))
    first.append(mido.Message("control_change", channel=2, control=7, value=100, time=12))
    second = mido.MidiTrack()
    second.append(mido.Message("sysex", data=[0x7E, 0x7F, 0x09, 0x01], time=5))
    second.append(mido.Message("pitchwheel", channel=0, pitch=-8192, time=7))
    song.tracks.extend([first, second])
    song.save(path)


def song(path, description):
    wanted = json.loads(description)
    made = mido.MidiFile(type=wanted["type"], ticks_per_beat=wanted["ticks"])
    for messages in wanted["tracks"]:
        track = mido.MidiTrack()
        for kind, delta, fields in messages:
            meta = kind in ("set_tempo", "time_signature", "track_name", "sequencer_specific", "end_of_track")
            track.append((mido.MetaMessage if meta else mido.Message)(kind, time=delta, **fields))
        made.tracks.append(track)
    made.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "song":
        song(sys.argv[2], sys.argv[3])
    else:
        {"dump": dump, "make": make}[sys.argv[1]](sys.argv[2])
