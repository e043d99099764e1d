#!/usr/bin/env python3
"""Synthesises the game's sounds with sox (Debian's sox and libsox-fmt-base) and writes them to
assets/Audio/<Name>.ogg: the background music (a loop of 8 bars) and the effects of a cut, a hit
on an enemy, an enemy's shot, an explosion, a coin, a win, a loss and a button.

    python3 tools/soundgen.py

Every sound is made here from oscillators and noise; nothing is sampled. Ogg Vorbis streams carry
a random serial number, so the files are not byte-for-byte reproducible; run this script after
changing it and commit what it writes.
"""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "Audio")
RATE = "44100"

# Effects: one sox synthesis chain each (after "sox -n -r RATE -c 1 OUT").
EFFECTS = {
    # A blade through the air and the thing it cuts: a bright noise swish falling in pitch.
    "Cut": "synth 0.22 whitenoise synth 0.22 sine amod 30:3000 highpass 1800 fade q 0.004 0.22 0.16 gain -4",
    # A dull body blow: a sine thump sliding down with a little noise on top.
    "Hit": "synth 0.16 sine 190:55 synth 0.16 brownnoise mix fade q 0.002 0.16 0.12 gain -2",
    # An enemy's shot: a quick square-wave zap.
    "Shot": "synth 0.2 square 1100:180 fade q 0.002 0.2 0.17 gain -14",
    # A crate bursting: a long low rumble of brown noise.
    "Explosion": "synth 0.9 brownnoise lowpass 500 overdrive 12 fade q 0.005 0.9 0.8 gain -3",
    # A tap on a button: a short soft blip.
    "Button": "synth 0.06 sine 1250 fade q 0.003 0.06 0.05 gain -8",
}

# Note sequences: (note, seconds, instrument).
TUNES = {
    # Two bright notes, the classic coin ring.
    "Coin": [("B5", 0.07, "square"), ("E6", 0.28, "square")],
    "Win": [("C5", 0.12, "pluck"), ("E5", 0.12, "pluck"), ("G5", 0.12, "pluck"), ("C6", 0.5, "pluck")],
    "Lose": [("G4", 0.22, "triangle"), ("E4", 0.22, "triangle"), ("C4", 0.22, "triangle"), ("B3", 0.6, "triangle")],
}

# The music: 8 bars at 120 beats a minute, a lead over a bass line and a soft beat.
BEAT = 0.5
LEAD = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5",
        "E5", "G5", "A5", "C6", "B5", "A5", "G5", "-",
        "A5", "C6", "D6", "C6", "A5", "G5", "E5", "G5",
        "A5", "G5", "E5", "D5", "C5", "D5", "C5", "-"]
BASS = ["C3", "C3", "A2", "A2", "F2", "F2", "G2", "G2"]


def sox(*args):
    subprocess.run(["sox", *args], check=True, capture_output=True)


def note(path, name, seconds, instrument, gain):
    if name == "-":
        sox("-n", "-r", RATE, "-c", "1", path, "trim", "0", str(seconds))
        return
    sox("-n", "-r", RATE, "-c", "1", path, "synth", str(seconds), instrument, "%" + str(semitones(name)),
        "fade", "q", "0.005", str(seconds), str(min(0.08, seconds / 2)), "gain", str(gain))


def semitones(name):
    """Semitones from A4 (sox's "%N" frequency form)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    return steps[name[0]] + 12 * (int(name[1:]) - 4)


def tune(tmp, out, notes, gain=-6):
    parts = []
    for i, (name, seconds, instrument) in enumerate(notes):
        p = os.path.join(tmp, "%s-%d.wav" % (os.path.basename(out), i))
        note(p, name, seconds, instrument, gain)
        parts.append(p)
    sox(*parts, out)


def music(tmp, out):
    lead = os.path.join(tmp, "lead.wav")
    bass = os.path.join(tmp, "bass.wav")
    beat = os.path.join(tmp, "beat.wav")
    tune(tmp, lead, [(n, BEAT, "pluck") for n in LEAD], gain=-10)
    tune(tmp, bass, [(n, BEAT * 4, "triangle") for n in BASS], gain=-12)
    # A hat on every beat: short filtered noise, then silence to the next beat.
    hats = []
    for i in range(len(LEAD)):
        p = os.path.join(tmp, "hat-%d.wav" % i)
        sox("-n", "-r", RATE, "-c", "1", p, "synth", "0.04", "whitenoise", "highpass", "6000",
            "fade", "q", "0.001", "0.04", "0.03", "gain", "-22" if i % 2 else "-18", "pad", "0", str(BEAT - 0.04))
        hats.append(p)
    sox(*hats, beat)
    sox("-m", lead, bass, beat, "-C", "3", out, "gain", "-n", "-3")


def main():
    try:
        subprocess.run(["sox", "--version"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        print("sox is missing: apt-get install sox libsox-fmt-base", file=sys.stderr)
        return 2
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, chain in sorted(EFFECTS.items()):
            sox("-n", "-r", RATE, "-c", "1", "-C", "3", os.path.join(OUT, name + ".ogg"), *chain.split())
        for name, notes in sorted(TUNES.items()):
            wav = os.path.join(tmp, name + ".wav")
            tune(tmp, wav, notes, gain=-13 if name == "Coin" else -6)
            sox(wav, "-C", "3", os.path.join(OUT, name + ".ogg"))
        music(tmp, os.path.join(OUT, "Bgm.ogg"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
