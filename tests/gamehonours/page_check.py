"""What the page tests ask of a page and of a browser's screenshot of it.

    page_check.py parse PAGE  parses PAGE with html5lib in strict mode: status 0, or 1 and the error
    page_check.py png SHOT    prints the screenshot's width and height, how many of its pixels in a
                              thousand differ from its commonest colour, and pixel (2, 2) as R G B

The PNG is read with the standard library alone: 8-bit RGB or RGBA, not interlaced, as Chromium
writes it.
"""
import collections
import struct
import sys
import zlib


def parse(path):
    import html5lib

    try:
        with open(path, "rb") as page:
            html5lib.HTMLParser(strict=True).parse(page)
    except html5lib.html5parser.ParseError as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    return 0


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_rows(path):
    with open(path, "rb") as shot:
        data = shot.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG")
    at, compressed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: no 8-bit RGB or RGBA PNG")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, above = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = above[i]
            c = above[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        rows.append([bytes(line[x : x + 3]) for x in range(0, stride, channels)])
        above = line
    return width, height, rows


def png(path):
    width, height, rows = png_rows(path)
    colours = collections.Counter(pixel for row in rows for pixel in row)
    commonest = colours.most_common(1)[0][1]
    inked = (width * height - commonest) * 1000 // (width * height)
    print(width, height, inked, *rows[2][2])
    return 0


if __name__ == "__main__":
    commands = {"parse": parse, "png": png}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        sys.exit(64)
    sys.exit(commands[sys.argv[1]](sys.argv[2]))
