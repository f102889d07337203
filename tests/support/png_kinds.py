# Writes one small PNG of every colour type, bit depth and interlace method
# into the directory argv[1]: NAME.png, and NAME.rgba, Pillow's decoding of it
# as RGBA bytes, top row first. Pillow writes the kinds it can; the others
# (grey of 2 and 4 bits, 16-bit colour, Adam7) are encoded here, with zlib and
# filter type 0, and still decoded by Pillow. Prints "NAME WIDTH HEIGHT" per
# file.
import random
import struct
import sys
import zlib

from PIL import Image

out = sys.argv[1]
rng = random.Random(1994)
W, H = 13, 11  # odd sizes leave Adam7 passes short and one pass column empty


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def pack(samples, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', s) for s in samples)
    if depth == 8:
        return bytes(samples)
    packed, bits, used = bytearray(), 0, 0
    for s in samples:
        bits, used = (bits << depth) | s, used + depth
        if used == 8:
            packed.append(bits)
            bits, used = 0, 0
    if used:
        packed.append(bits << (8 - used))
    return bytes(packed)


# (first column, first row, column step, row step) of the seven Adam7 passes.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def encode(colour_type, depth, pixels, interlace=False, plte=None, trns=None):
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for x0, y0, dx, dy in (ADAM7 if interlace else [(0, 0, 1, 1)]):
        if x0 >= width:
            continue  # a pass without columns has no rows either
        for y in range(y0, height, dy):
            row = [s for x in range(x0, width, dx) for s in pixels[y][x]]
            raw += b'\0' + pack(row, depth)
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
    if plte is not None:
        data += chunk(b'PLTE', bytes(c for entry in plte for c in entry))
    if trns is not None:
        data += chunk(b'tRNS', trns)
    return data + chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b'')


def samples(channels, top):
    return [[tuple(rng.randint(0, top) for _ in range(channels)) for _ in range(W)] for _ in range(H)]


def palette(count):
    return [(rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255)) for _ in range(count)]


def pillow(name, mode, data, **options):
    im = Image.new(mode, (W, H))
    im.putdata(data)
    if 'plte' in options:
        im.putpalette([c for entry in options.pop('plte') for c in entry])
    im.save('%s/%s.png' % (out, name), **options)


def written(name, data):
    with open('%s/%s.png' % (out, name), 'wb') as f:
        f.write(data)


def flat(pixels):
    return [p for row in pixels for p in row]


# Pillow's own files.
pillow('grey1', '1', [rng.choice((0, 255)) for _ in range(W * H)])
pillow('grey8', 'L', [rng.randint(0, 255) for _ in range(W * H)])
pillow('grey8_trns', 'L', [rng.choice((7, 90, 200)) for _ in range(W * H)], transparency=90)
pillow('grey16', 'I;16', [rng.randint(0, 65535) for _ in range(W * H)])
pillow('grey_alpha8', 'LA', [p for p in flat(samples(2, 255))])
pillow('rgb8', 'RGB', flat(samples(3, 255)))
pillow('rgb8_trns', 'RGB', [rng.choice(((1, 2, 3), (40, 50, 60))) for _ in range(W * H)], transparency=(40, 50, 60))
pillow('rgba8', 'RGBA', flat(samples(4, 255)))
for bits in (1, 2, 4, 8):
    plte = palette(1 << bits)
    indices = [rng.randint(0, (1 << bits) - 1) for _ in range(W * H)]
    pillow('palette%d' % bits, 'P', indices, plte=plte, bits=bits)
pillow('palette8_trns', 'P', [rng.randint(0, 15) for _ in range(W * H)], plte=palette(16),
       bits=8, transparency=bytes([255, 0, 128] + [255] * 13))

# Encoded here.
written('grey2', encode(0, 2, samples(1, 3)))
written('grey4', encode(0, 4, samples(1, 15)))
written('grey_alpha16', encode(4, 16, samples(2, 65535)))
written('rgb16', encode(2, 16, samples(3, 65535)))
written('rgba16', encode(6, 16, samples(4, 65535)))
written('rgba8_adam7', encode(6, 8, samples(4, 255), interlace=True))
written('rgb16_adam7', encode(2, 16, samples(3, 65535), interlace=True))
written('grey1_adam7', encode(0, 1, samples(1, 1), interlace=True))
written('palette2_adam7', encode(3, 2, samples(1, 3), interlace=True, plte=palette(4)))
written('palette4_trns_adam7', encode(3, 4, samples(1, 15), interlace=True, plte=palette(16), trns=bytes([0, 99])))
# A palette shorter than the indices' range, and a tRNS of opaque entries only.
written('palette8_opaque_trns', encode(3, 8, samples(1, 5), plte=palette(6), trns=bytes([255] * 6)))

names = ['grey1', 'grey8', 'grey8_trns', 'grey16', 'grey_alpha8', 'rgb8', 'rgb8_trns', 'rgba8', 'palette1',
         'palette2', 'palette4', 'palette8', 'palette8_trns', 'grey2', 'grey4', 'grey_alpha16', 'rgb16', 'rgba16',
         'rgba8_adam7', 'rgb16_adam7', 'grey1_adam7', 'palette2_adam7', 'palette4_trns_adam7',
         'palette8_opaque_trns']
for name in names:
    im = Image.open('%s/%s.png' % (out, name))
    if im.mode.startswith('I'):
        # Pillow keeps 16-bit grey as numbers and would clip them to 255 on
        # the way to RGBA: the 8-bit grey is the high byte of each.
        grey = bytes(v >> 8 for v in im.getdata())
        rgba = Image.frombytes('L', im.size, grey).convert('RGBA').tobytes()
    else:
        rgba = im.convert('RGBA').tobytes()
    with open('%s/%s.rgba' % (out, name), 'wb') as f:
        f.write(rgba)
    print(name, im.size[0], im.size[1])
