#!/usr/bin/python3
"""Writes the intro's chime as a 16-bit mono WAV: chime.py <out.wav>.

A struck bell in E: partials at bell ratios, each decaying at its own rate, with a
soft shimmer an octave up. Deterministic, so the encoded file is the same every build.
"""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH = 2.4
BASE = 659.25  # E5
# (ratio to the base, level, decay per second)
PARTIALS = [(1.0, 0.55, 2.2), (2.0, 0.30, 3.0), (2.76, 0.22, 4.2), (4.07, 0.12, 6.0),
            (5.40, 0.08, 8.5), (8.93, 0.05, 12.0)]


def sample(t):
    attack = min(1.0, t / 0.004)
    v = 0.0
    for ratio, level, decay in PARTIALS:
        v += level * math.exp(-decay * t) * math.sin(2 * math.pi * BASE * ratio * t)
    shimmer = 0.06 * math.exp(-5 * t) * math.sin(2 * math.pi * BASE * 2.01 * t) * math.sin(2 * math.pi * 6 * t)
    return attack * (v + shimmer)


def main(path):
    frames = bytearray()
    n = int(RATE * LENGTH)
    for i in range(n):
        t = i / RATE
        tail = min(1.0, (n - i) / (RATE * 0.05))
        frames += struct.pack("<h", int(max(-1.0, min(1.0, sample(t) * tail * 0.8)) * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main(sys.argv[1])
