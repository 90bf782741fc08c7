#!/usr/bin/python3
"""How far a rendered reverberation tail has fallen by the end of the file.

Usage: tail_drop.py INPUT_WAV OUTPUT_WAV

Prints, in dB, the level of OUTPUT_WAV (power of all channels over 50 ms) just after the last
non-zero sample of INPUT_WAV, minus its level over the last 50 ms of the file.
"""
import sys
import warnings

import numpy as np
from scipy.io import wavfile

warnings.simplefilter("ignore", wavfile.WavFileWarning)  # maxhost's files carry a PEAK chunk


def power(block):
    return float(np.mean(np.square(block.astype(np.float64)))) + 1e-30


rate, given = wavfile.read(sys.argv[1])
_, rendered = wavfile.read(sys.argv[2])
given = given.reshape(len(given), -1)
last = int(np.nonzero(np.any(given != 0, axis=1))[0][-1]) + 1
window = int(0.05 * rate)
at_end_of_input = power(rendered[last:last + window])
at_end_of_file = power(rendered[-window:])
print("%.1f" % (10 * np.log10(at_end_of_input / at_end_of_file)))
