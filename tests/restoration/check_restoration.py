"""Independent checks of the audio the restoration engine wrote, read with
numpy from the WAV files (8, 16 or 24-bit integer, or 32-bit float).

usage:
  check_restoration.py unity IN OUT LATENCY
      OUT is IN delayed by LATENCY frames within one 16-bit step (float:
      within 2^-15), and silent before
  check_restoration.py cleaned DRY OUT
      OUT, the cleaned DRY (whose peaks are clipped), lines up with it to the
      frame (the cross-correlation peaks at lag 0 and reaches 0.9), its peaks
      pass DRY's by a tenth at least, and the energy above 12 kHz drops by
      6 dB and more
  check_restoration.py heard MIXDOWN RAW
      RAW (interleaved 16-bit stereo, what the device played from the
      start) holds MIXDOWN's frames within one 16-bit step
  check_restoration.py denoise CLEAN NOISY OUT SOXOUT LEAD LATENCY
      prints the noise floor drop in the gaps, the segmental SNR gain and the
      correlation with the clean signal, for OUT and for sox's SOXOUT;
      fails unless OUT's floor drop is within 3 dB of sox's at an equal or
      better correlation (LEAD: frames of the noise lead, left out; OUT is
      delayed by LATENCY frames)
  check_restoration.py dehiss NOISY OUT LATENCY TONE_HZ
      the energy above 5 kHz drops and the tone's level stays within 0.5 dB
  check_restoration.py hum HUM OUT LATENCY
      after the one-second lead, every hum line (50 Hz and its harmonics to
      450 Hz) of OUT lies at least 20 dB below HUM's, and the 1 kHz tone
      stays within 1 dB
  check_restoration.py make_hum HUM
      four seconds of 50 Hz hum with its harmonics, a 1 kHz tone from the
      first second on (mono, 16-bit)
  check_restoration.py print RAW PRINT RATE
      PRINT (N/2 little-endian floats, a learned magnitude print) has the
      shape of scipy's Welch estimate of RAW (16-bit mono) within 1.5 dB from
      200 Hz to 15 kHz, both normalised to their mean level there
  check_restoration.py make CLEAN NOISY
      writes a one-second noise lead, then harmonic bursts with gaps, and the
      same under white and pink noise at about 10 dB SNR (mono, 16-bit)
  check_restoration.py tone WAV RATE HZ
      WAV runs at RATE and its strongest frequency lies within 0.5 % of HZ
"""
import struct
import sys

import numpy as np


def read_wav(path):
    with open(path, "rb") as f:
        blob = f.read()
    assert blob[:4] == b"RIFF" and blob[8:12] == b"WAVE", path
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 0xFFFE:  # extensible: the sub-format's first word says which
        tag = struct.unpack("<H", body_of(blob, b"fmt ")[24:26])[0]
    if bits == 8:
        x = (np.frombuffer(data, dtype=np.uint8).astype(np.float64) - 128.0) / 128.0
    elif bits == 16:
        x = np.frombuffer(data, dtype="<i2").astype(np.float64) / 32768.0
    elif bits == 24:
        b = np.frombuffer(data, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        x = ((b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)) << 8 >> 8).astype(np.float64) / 8388608.0
    else:
        assert tag == 3 and bits == 32, (tag, bits)
        x = np.frombuffer(data, dtype="<f4").astype(np.float64)
    return x.reshape(-1, channels), rate, bits


def body_of(blob, wanted):
    pos = 12
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        if cid == wanted:
            return blob[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return b""


def unity(src, out, latency):
    x, _, bits = read_wav(src)
    y, _, _ = read_wav(out)
    latency = int(latency)
    assert y.shape == x.shape, (y.shape, x.shape)
    step = 1.0 / 32768.0
    before = np.max(np.abs(y[:latency]), initial=0.0)
    worst = np.max(np.abs(y[latency:] - x[:len(x) - latency]))
    print("before %.3g after %.3g (steps: %.2f)" % (before, worst, worst / step))
    assert before <= step, before
    assert worst <= step * (1.0001 if bits == 16 else 1.0), worst


def cleaned(dry_path, out_path):
    x, rate, _ = read_wav(dry_path)
    y, _, _ = read_wav(out_path)
    assert y.shape == x.shape, (y.shape, x.shape)
    for lane in range(x.shape[1]):
        a, b = x[:, lane], y[:, lane]
        n = 1 << int(np.ceil(np.log2(2 * len(a))))
        corr = np.fft.irfft(np.fft.rfft(b, n) * np.conj(np.fft.rfft(a, n)), n)
        lag = int(np.argmax(corr))
        lag = lag - n if lag > n // 2 else lag
        peak = corr[lag] / np.sqrt(np.sum(a ** 2) * np.sum(b ** 2))
        clipped, top = np.max(np.abs(a)), np.max(np.abs(b))
        high = band_energy(a, rate, 12000, rate / 2) - band_energy(b, rate, 12000, rate / 2)
        print("channel %d: lag %d, correlation %.3f, peaks %.3f to %.3f, above 12 kHz -%.1f dB"
              % (lane, lag, peak, clipped, top, high))
        assert lag == 0 and peak >= 0.9, (lag, peak)
        assert top >= 1.1 * clipped, (clipped, top)
        assert high >= 6.0, high


def heard(mixdown_path, raw_path):
    x, _, _ = read_wav(mixdown_path)
    y = np.fromfile(raw_path, dtype="<i2").astype(np.float64).reshape(-1, 2) / 32768.0
    assert len(y) >= len(x), (len(y), len(x))
    worst = np.max(np.abs(y[:len(x)] - x))
    print("heard against the mixdown: worst %.2f steps" % (worst * 32768))
    assert worst <= 1.0001 / 32768, worst


def rms_db(v):
    return 10 * np.log10(np.mean(v ** 2) + 1e-20)


def segmental_snr(clean, test, frame=1024):
    values = []
    for i in range(0, len(clean) - frame, frame):
        c, t = clean[i:i + frame], test[i:i + frame]
        power = np.sum(c ** 2)
        if power < 1e-6:
            continue
        values.append(10 * np.log10(power / (np.sum((c - t) ** 2) + 1e-20)))
    return float(np.mean(np.clip(values, -10, 35)))


def denoise(clean_path, noisy_path, out_path, sox_path, lead, latency):
    clean, _, _ = read_wav(clean_path)
    noisy, _, _ = read_wav(noisy_path)
    ours, _, _ = read_wav(out_path)
    theirs, _, _ = read_wav(sox_path)
    lead, latency = int(lead), int(latency)
    end = len(clean) - latency
    ours = ours[latency:]
    clean, noisy, ours, theirs = (a[lead:end, 0] for a in (clean, noisy, ours, theirs))
    gaps = np.abs(clean) < 1e-4  # where only the noise sounds
    report = {}
    for name, y in (("ours", ours), ("sox", theirs)):
        drop = rms_db(noisy[gaps]) - rms_db(y[gaps])
        gain = segmental_snr(clean, y) - segmental_snr(clean, noisy)
        corr = float(np.corrcoef(clean, y)[0, 1])
        report[name] = (drop, gain, corr)
        print("%s: floor drop %.1f dB, segmental SNR gain %.1f dB, correlation %.4f" % (name, drop, gain, corr))
    (drop, _, corr), (sox_drop, _, sox_corr) = report["ours"], report["sox"]
    assert drop >= sox_drop - 3.0, (drop, sox_drop)
    assert corr >= sox_corr - 0.002, (corr, sox_corr)


def band_energy(x, rate, low, high):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return 10 * np.log10(np.sum(spectrum[(freqs >= low) & (freqs < high)]) + 1e-20)


def dehiss(noisy_path, out_path, latency, tone):
    noisy, rate, _ = read_wav(noisy_path)
    out, _, _ = read_wav(out_path)
    latency, tone = int(latency), float(tone)
    x = noisy[:len(noisy) - latency, 0][rate // 2:]
    y = out[latency:, 0][rate // 2:]
    hiss = band_energy(x, rate, 5000, rate / 2) - band_energy(y, rate, 5000, rate / 2)
    level = band_energy(y, rate, tone - 50, tone + 50) - band_energy(x, rate, tone - 50, tone + 50)
    print("energy above 5 kHz drops %.1f dB, tone changes %.2f dB" % (hiss, level))
    assert hiss > 6.0, hiss
    assert abs(level) <= 0.5, level


def write_wav(path, x, rate=44100):
    data = np.clip(np.round(x * 32768.0), -32768, 32767).astype("<i2").tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def make(clean_path, noisy_path, rate=44100):
    rng = np.random.default_rng(7)
    t = np.arange(rate // 2) / rate
    burst = sum(np.sin(2 * np.pi * 220 * h * t) / h for h in range(1, 8)) * np.hanning(len(t)) ** 0.25
    silence = np.zeros(rate // 2)
    clean = np.concatenate([np.zeros(rate)] + [np.concatenate([burst, silence])] * 4)
    clean *= 0.3 / np.max(np.abs(clean))
    white = rng.standard_normal(len(clean))
    pink = np.fft.irfft(np.fft.rfft(rng.standard_normal(len(clean))) / np.sqrt(np.arange(len(clean) // 2 + 1) + 1))
    noise = white / np.std(white) + pink[:len(clean)] / np.std(pink)
    bursts = np.abs(clean) > 0
    noise *= np.sqrt(np.mean(clean[bursts] ** 2) / 10 ** (10 / 10) / np.mean(noise ** 2))
    write_wav(clean_path, clean)
    write_wav(noisy_path, clean + noise)


def make_hum(path, rate=44100):
    t = np.arange(4 * rate) / rate
    hum = sum(0.05 / k * np.sin(2 * np.pi * 50 * k * t + k) for k in range(1, 10))
    tone = np.where(t >= 1.0, 0.1 * np.sin(2 * np.pi * 1000 * t), 0.0)
    write_wav(path, hum + tone)


def line_levels(x, rate):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return np.array([20 * np.log10(np.max(spectrum[np.abs(freqs - 50 * k) < 5]) + 1e-20) for k in range(1, 10)])


def hum(noisy_path, out_path, latency):
    noisy, rate, _ = read_wav(noisy_path)
    out, _, _ = read_wav(out_path)
    latency = int(latency)
    x = noisy[rate + latency:len(noisy) - latency, 0]
    y = out[rate + 2 * latency:, 0]
    drops = line_levels(x, rate) - line_levels(y, rate)
    tone = band_energy(y, rate, 950, 1050) - band_energy(x, rate, 950, 1050)
    print("hum lines drop " + " ".join("%.1f" % d for d in drops) + " dB, the tone changes %.2f dB" % tone)
    assert np.min(drops) >= 20.0, drops
    assert abs(tone) <= 1.0, tone


def print_shape(raw_path, print_path, rate):
    from scipy.signal import welch
    rate = int(rate)
    x = np.fromfile(raw_path, dtype="<i2").astype(np.float64)
    learned = np.fromfile(print_path, dtype="<f4").astype(np.float64)
    n = 2 * len(learned)
    freqs, power = welch(x, fs=rate, nperseg=n)
    band = (freqs >= 200) & (freqs <= 15000)
    ours = 20 * np.log10(learned[band[:len(learned)]] + 1e-20)
    theirs = 10 * np.log10(power[:len(learned)][band[:len(learned)]] + 1e-30)
    deviation = (ours - np.mean(ours)) - (theirs - np.mean(theirs))
    print("print against Welch: worst %.2f dB, rms %.2f dB" % (np.max(np.abs(deviation)),
                                                             np.sqrt(np.mean(deviation ** 2))))
    assert np.max(np.abs(deviation)) <= 1.5, np.max(np.abs(deviation))


def tone(path, rate, hz):
    x, got, _ = read_wav(path)
    x = x[:, 0] * np.hanning(len(x))
    spectrum = np.abs(np.fft.rfft(x, 8 * len(x)))
    peak = np.argmax(spectrum) * got / (8 * len(x))
    print("rate %d, strongest %.1f Hz" % (got, peak))
    assert got == int(rate), got
    assert abs(peak - float(hz)) <= 0.005 * float(hz), peak


if __name__ == "__main__":
    {"unity": unity, "cleaned": cleaned, "heard": heard, "denoise": denoise, "dehiss": dehiss, "make": make, "hum": hum, "make_hum": make_hum,
     "print": print_shape, "tone": tone}[sys.argv[1]](*sys.argv[2:])
