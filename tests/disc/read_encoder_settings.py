"""Prints what an encoder settings file or a disc project file holds of the
encoder settings, the Base64 texts decoded to hex:
    ini FILE    section ENCODERSETTINGS, read by configparser
    riff FILE   the chunks DPLS, DPES and DPSH of the RIFF tree"""
import base64
import configparser
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def decoded(text):
    return base64.b64decode(text.strip(), validate=True).hex()


def from_ini(path):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read(path)
    section = ini["ENCODERSETTINGS"]
    print("LastSetting=%s" % section["LastSetting"])
    if "EncoderState" in section:
        print("EncoderState=%s" % decoded(section["EncoderState"]))
    print("SettingsHost=%s" % decoded(section["SettingsHost"]))
    return 0


def from_riff(data, out):
    start, end = riffchunks.riff_body(data, data[8:12].decode("latin-1"))
    for chunk in riffchunks.chunks(data, start, end):
        text = data[chunk.body:chunk.body + chunk.size].split(b"\0")[0].decode("ascii")
        if chunk.id == "DPLS":
            out.append("DPLS=%s" % text)
        elif chunk.id in ("DPES", "DPSH"):
            out.append("%s=%s" % (chunk.id, decoded(text)))


if __name__ == "__main__":
    if sys.argv[1] == "ini":
        sys.exit(from_ini(sys.argv[2]))
    sys.argv = sys.argv[1:]
    sys.exit(riffchunks.run(from_riff))
