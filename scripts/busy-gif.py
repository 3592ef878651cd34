#!/usr/bin/env python3
"""Draws the busy picture of the waiting pages: a 16x16 animated GIF of eight grey dots going
round, the leading dot darkest. Writes src/pages/images/busy.gif (or the path given)."""
import math
import struct
import sys

SIZE = 16
FRAMES = 8
DELAY = 10  # hundredths of a second a frame
SAMPLES = 8  # sub-pixel samples a side, for the dots' edges
# The dots' edges are blended into the pages' light grey; pixels outside every dot are
# transparent.
BACKGROUND = (0xEF, 0xEF, 0xEF)
DARKEST, LIGHTEST = 0x30, 0xC8


def dot_colour(age):
    """The grey of a dot AGE steps behind the leading one."""
    grey = DARKEST + (LIGHTEST - DARKEST) * age // (FRAMES - 1)
    return (grey, grey, grey)


def frame(step):
    """The frame's pixels, row by row: an (r, g, b) colour or None for transparent."""
    pixels = [None] * (SIZE * SIZE)
    centre = (SIZE - 1) / 2
    radius, dot = 5.3, 1.7
    for k in range(FRAMES):
        angle = 2 * math.pi * k / FRAMES - math.pi / 2
        cx, cy = centre + radius * math.cos(angle), centre + radius * math.sin(angle)
        colour = dot_colour((step - k) % FRAMES)
        for y in range(SIZE):
            for x in range(SIZE):
                inside = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = x + (sx + 0.5) / SAMPLES - 0.5
                        py = y + (sy + 0.5) / SAMPLES - 0.5
                        inside += (px - cx) ** 2 + (py - cy) ** 2 <= dot * dot
                cover = inside / (SAMPLES * SAMPLES)
                if cover >= 0.1:
                    # Four levels of coverage keep the colour table small.
                    cover = round(cover * 4) / 4 or 0.25
                    pixels[y * SIZE + x] = tuple(
                        round(c * cover + b * (1 - cover)) for c, b in zip(colour, BACKGROUND))
    return pixels


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes, bits, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            codes.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    word = ()
    for index in indices:
        longer = word + (index,)
        if longer in table:
            word = longer
            continue
        emit(table[word], size)
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        word = (index,)
    if word:
        emit(table[word], size)
    emit(end, size)
    if nbits:
        codes.append(bits & 0xFF)
    return bytes(codes)


def blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out + b"\x00")


def gif():
    frames = [frame(step) for step in range(FRAMES)]
    # Index 0 is transparent; the others are the colours the frames use, at most 255.
    colours = sorted({c for f in frames for c in f if c is not None})
    assert len(colours) <= 255
    palette = [BACKGROUND] + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i + 1 for i, c in enumerate(colours)}

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)  # a global table of 256 colours
    for colour in palette:
        out += bytes(colour)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, DELAY, 0, 0)  # transparent 0, cleared
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        out += bytes([8]) + blocks(lzw([0 if c is None else index[c] for c in pixels], 8))
    out += b"\x3B"
    return bytes(out)


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "src/pages/images/busy.gif"
    with open(path, "wb") as f:
        f.write(gif())
