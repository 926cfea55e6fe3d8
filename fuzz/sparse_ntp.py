#!/usr/bin/env python3
"""Rewrites ntuple files in place in the sparse form the ntp fuzz target
reads (see fuzz/entries/ntp_input.cpp), when that is smaller."""
import struct
import sys

MAGIC = b"sparse ntp\n"
GAP = 16  # zero runs shorter than this stay inside a piece


def pieces(data):
    i, n = 0, len(data)
    while i < n:
        if data[i] == 0:
            i += 1
            continue
        j = i
        while j < n:
            if data[j] != 0:
                j += 1
                continue
            k = j
            while k < n and data[k] == 0 and k - j < GAP:
                k += 1
            if k < n and data[k] != 0 and k - j < GAP:
                j = k
                continue
            break
        yield i, data[i:j]
        i = j


def sparse(data):
    out = bytearray(MAGIC + struct.pack(">I", len(data)))
    for offset, chunk in pieces(data):
        out += struct.pack(">II", offset, len(chunk)) + chunk
    return bytes(out)


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(MAGIC):
        continue
    packed = sparse(data)
    if len(packed) < len(data):
        with open(path, "wb") as f:
            f.write(packed)
