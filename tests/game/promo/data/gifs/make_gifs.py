#!/usr/bin/env python3
"""Writes the small GIF files the preview tests decode. Each one is built byte by byte here,
so a case a GIF library would not write (an image of zero width, a file with no image at all)
is as easy to make as an ordinary one. Run it to rewrite the files next to it:

    python3 make_gifs.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# index: colour
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def lzw(indices, min_size):
    """The LZW code stream of `indices`, in sub-blocks, after its minimum code size."""
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0

    def put(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, eoi + 1, min_size + 1

    table, next_code, size = reset()
    put(clear, size)
    word = ()
    for k in indices:
        if word + (k,) in table:
            word += (k,)
            continue
        put(table[word], size)
        table[word + (k,)] = next_code
        next_code += 1
        if next_code > (1 << size) and size < 12:
            size += 1
        if next_code >= 4096:
            put(clear, size)
            table, next_code, size = reset()
        word = (k,)
    if word:
        put(table[word], size)
    put(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks) + b"\x00"


def header(version, width, height):
    # A global palette of four colours (size field 1: 2^(1+1) entries).
    screen = struct.pack("<HHBBB", width, height, 0x80 | 0x01, 0, 0)
    return version + screen + bytes(c for rgb in PALETTE for c in rgb)


def loop_forever():
    return b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"


def control(delay, disposal=1, transparent=None):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\x00"


def image(left, top, width, height, indices):
    assert len(indices) == width * height
    return b"\x2C" + struct.pack("<HHHHB", left, top, width, height, 0) + lzw(indices, 2)


def tile(width, height, index):
    return [index] * (width * height)


def composite():
    """16x16: four 8x8 tiles with no delay between them make one picture shown 0.5 s; then
    the last tile is cleared (disposal 2), a red dot lands with no delay, and a blue corner
    shows with it for 0.3 s before it is taken back (disposal 3)."""
    g = header(b"GIF89a", 16, 16) + loop_forever()
    g += control(0) + image(0, 0, 8, 8, tile(8, 8, 0))
    g += control(0) + image(8, 0, 8, 8, tile(8, 8, 1))
    g += control(0) + image(0, 8, 8, 8, tile(8, 8, 2))
    g += control(50, disposal=2) + image(8, 8, 8, 8, tile(8, 8, 3))
    g += control(0) + image(6, 6, 4, 4, tile(4, 4, 0))
    g += control(30, disposal=3) + image(0, 0, 2, 2, tile(2, 2, 2))
    return g + b"\x3B"


def zero_size():
    """8x8: an image of zero width, then one of zero height, both shown; then a white pixel."""
    g = header(b"GIF89a", 8, 8) + loop_forever()
    g += control(20) + image(2, 2, 0, 4, [])
    g += control(20) + image(2, 2, 4, 0, [])
    g += control(20) + image(0, 0, 1, 1, [3])
    return g + b"\x3B"


def zero_size_only():
    """8x8 with nothing but an image of zero width."""
    return header(b"GIF89a", 8, 8) + control(10) + image(0, 0, 0, 8, []) + b"\x3B"


def no_image():
    """8x4: a screen and a palette, then the trailer: no image at all."""
    return header(b"GIF89a", 8, 4) + b"\x3B"


def gif87a_animation():
    """8x8, labelled GIF87a: three frames of 0.1 s. It also carries a loop block, which no
    GIF87a reader knows of: the file plays once."""
    g = header(b"GIF87a", 8, 8) + loop_forever()
    for i in range(3):
        g += control(10) + image(0, 0, 8, 8, tile(8, 8, i))
    return g + b"\x3B"


FILES = {
    "composite.gif": composite,
    "zero_size.gif": zero_size,
    "zero_size_only.gif": zero_size_only,
    "no_image.gif": no_image,
    "gif87a_animation.gif": gif87a_animation,
}

if __name__ == "__main__":
    for name, make in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(make())
