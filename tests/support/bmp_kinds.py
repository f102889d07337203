# Writes small BMP files of every variant into the directory argv[1]:
# NAME.bmp, and NAME.rgba, the picture it holds as RGBA bytes, top row first.
# Pillow and ImageMagick write most of them; a few are the bytes of one of
# those with its headers rewritten (other header sizes, top-down rows,
# compression 6, masks after a 40-byte header).
#
# The reference is Pillow's reading of the file, or of the file it was made
# from where Pillow does not know the header or the compression ("pillow");
# that reading with each colour channel cut to 5 bits and times 8 for plain
# 16-bit pixels ("pillow5"); or, for the alpha masks Pillow's BMP reader
# does not take, Pillow's unpacker of that pixel layout on the file's rows
# ("unpacked").
# Prints "NAME WIDTH HEIGHT REFERENCE ALPHA MAPPED" per file: ALPHA 1 when the
# file has an alpha mask, MAPPED 1 when its pixels are palette indices.
import os
import random
import struct
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
rng = random.Random(24)
W, H = 13, 7  # odd: every row of 1, 4, 8, 16 and 24 bits has padding


def path(name, extension='bmp'):
    return os.path.join(out, '%s.%s' % (name, extension))


def runs(count, make):
    # Pixels in runs of 1 to 5 equal values, so run-length files hold runs.
    pixels = []
    while len(pixels) < count:
        pixels += [make()] * rng.randint(1, 5)
    return pixels[:count]


rgba = Image.new('RGBA', (W, H))
rgba.putdata(runs(W * H, lambda: (rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255),
                                  rng.choice((0, 90, 255)))))
rgb = rgba.convert('RGB')
rgba.save(path('source_rgba', 'png'))
rgb.save(path('source_rgb', 'png'))


def magick_as(name, source, fmt, *options):
    target = '%s:%s' % (fmt, path(name))
    subprocess.run(['/usr/bin/convert', path(source, 'png')] + list(options) + [target], check=True)


# --- Pillow's files
im = Image.new('1', (W, H))
im.putdata([rng.choice((0, 255)) for _ in range(W * H)])
im.save(path('pil_1bit'))
im = Image.new('P', (W, H))
im.putdata(runs(W * H, lambda: rng.randint(0, 15)))
im.putpalette([rng.randint(0, 255) for _ in range(16 * 3)])
im.save(path('pil_8bit_16colours'))  # colours used 16, the pixels right after 16 entries
rgb.convert('L').save(path('pil_8bit_grey'))
rgba.save(path('pil_32bit'))  # no masks: the fourth byte is not alpha

# --- ImageMagick's files: BMP2 has the 12-byte header, BMP3 the 40-byte
# one, BMP the 108- or 124-byte one.
magick_as('im_os2_1bit', 'source_rgb', 'BMP2', '-monochrome')
magick_as('im_os2_4bit', 'source_rgb', 'BMP2', '-type', 'palette', '-colors', '16')
magick_as('im_os2_8bit', 'source_rgb', 'BMP2', '-type', 'palette', '-colors', '100')
magick_as('im_os2_24bit', 'source_rgb', 'BMP2')
magick_as('im_v3_1bit', 'source_rgb', 'BMP3', '-monochrome')
magick_as('im_v3_4bit', 'source_rgb', 'BMP3', '-type', 'palette', '-colors', '16')
magick_as('im_v3_rle8', 'source_rgb', 'BMP3', '-type', 'palette', '-colors', '100', '-compress', 'RLE')
magick_as('im_v3_32bit', 'source_rgba', 'BMP3', '-define', 'bmp3:alpha=true')
magick_as('im_1bit', 'source_rgb', 'BMP', '-monochrome')
magick_as('im_4bit', 'source_rgb', 'BMP', '-type', 'palette', '-colors', '16')
magick_as('im_rle8', 'source_rgb', 'BMP', '-type', 'palette', '-colors', '100', '-compress', 'RLE')
magick_as('im_rgb565', 'source_rgb', 'BMP', '-define', 'bmp:subtype=RGB565')
magick_as('im_rgb555', 'source_rgb', 'BMP', '-define', 'bmp:subtype=RGB555')
magick_as('im_argb1555', 'source_rgba', 'BMP', '-define', 'bmp:subtype=ARGB1555')
magick_as('im_argb4444', 'source_rgba', 'BMP', '-define', 'bmp:subtype=ARGB4444')
magick_as('im_argb32', 'source_rgba', 'BMP')


# --- Rewritten headers
def parts(name):
    data = open(path(name), 'rb').read()
    offset, header_size = struct.unpack_from('<II', data, 10)
    return data[14:14 + header_size], data[14 + header_size:offset], data[offset:]


def write(name, info, between, pixels):
    offset = 14 + len(info) + len(between)
    data = b'BM' + struct.pack('<III', offset + len(pixels), 0, offset) + info + between + pixels
    open(path(name), 'wb').write(data)


def resized(info, size, compression=None):
    # The information header cut or padded to `size` bytes.
    info = (info + bytes(max(0, size - len(info))))[:size]
    info = struct.pack('<I', size) + info[4:]
    if compression is not None:
        info = info[:16] + struct.pack('<I', compression) + info[20:]
    return info


def upside_down(info, pixels):
    width, height, _, bits = struct.unpack_from('<iiHH', info, 4)
    stride = (width * bits + 31) // 32 * 4
    rows = [pixels[y * stride:(y + 1) * stride] for y in range(height)]
    return info[:8] + struct.pack('<i', -height) + info[12:], b''.join(reversed(rows))


info, between, pixels = parts('im_rgb565')
write('hdr52_rgb565', resized(info, 52), b'', pixels)  # red, green and blue masks in the header
write('hdr40_masks_rgb565', resized(info, 40), info[40:52], pixels)  # the masks after the header
info, between, pixels = parts('im_argb32')
write('hdr56_argb32', resized(info, 56), b'', pixels)  # the alpha mask too
write('hdr40_alpha_bitfields', resized(info, 40, compression=6), info[40:56], pixels)
write('topdown_argb32', *((lambda i, p: (i, b'', p))(*upside_down(info, pixels))))
info, between, pixels = parts('im_rgb555')
write('hdr40_plain16', resized(info, 40, compression=0), b'', pixels)  # the same words without masks
info, between, pixels = parts('im_v3_4bit')
flipped_info, flipped = upside_down(info, pixels)
write('topdown_4bit', flipped_info, between, flipped)
info, between, pixels = parts('pil_32bit')
write('hdr64_os2_32bit', resized(info, 64), between, pixels)

# name, the file whose reading is the reference, how it is read
kinds = [
    ('pil_1bit', None, 'pillow'), ('pil_8bit_16colours', None, 'pillow'), ('pil_8bit_grey', None, 'pillow'),
    ('pil_32bit', None, 'pillow'),
    ('im_os2_1bit', None, 'pillow'), ('im_os2_4bit', None, 'pillow'), ('im_os2_8bit', None, 'pillow'),
    ('im_os2_24bit', None, 'pillow'), ('im_v3_1bit', None, 'pillow'), ('im_v3_4bit', None, 'pillow'),
    ('im_v3_rle8', None, 'pillow'), ('im_v3_32bit', None, 'pillow'), ('im_1bit', None, 'pillow'),
    ('im_4bit', None, 'pillow'), ('im_rle8', None, 'pillow'), ('im_rgb565', None, 'pillow'),
    ('im_rgb555', None, 'pillow'), ('im_argb1555', None, 'unpacked'), ('im_argb4444', None, 'unpacked'),
    ('im_argb32', None, 'pillow'),
    ('hdr52_rgb565', 'im_rgb565', 'pillow'), ('hdr40_masks_rgb565', None, 'pillow'),
    ('hdr56_argb32', 'im_argb32', 'pillow'), ('hdr40_alpha_bitfields', 'im_argb32', 'pillow'),
    ('topdown_argb32', None, 'pillow'), ('hdr40_plain16', None, 'pillow5'), ('topdown_4bit', None, 'pillow'),
    ('hdr64_os2_32bit', None, 'pillow'),
]

# Pillow's unpackers of 16-bit pixels with alpha: 1-5-5-5 as it is, 4-4-4-4
# with red in the low bits (swapped below).
UNPACKERS = {'im_argb1555': 'BGRA;15', 'im_argb4444': 'RGBA;4B'}


def unpacked(name):
    data = open(path(name), 'rb').read()
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    stride = (width * 2 + 3) // 4 * 4
    rows = b''.join(data[offset + y * stride:offset + y * stride + width * 2] for y in reversed(range(height)))
    picture = Image.frombytes('RGBA', (width, height), rows, 'raw', UNPACKERS[name])
    if UNPACKERS[name] == 'RGBA;4B':
        red, green, blue, alpha = picture.split()
        picture = Image.merge('RGBA', (blue, green, red, alpha))
    return picture


for name, reference, reading in kinds:
    if reading == 'unpacked':
        picture = unpacked(name)
    else:
        picture = Image.open(path(reference or name)).convert('RGBA')
    data = picture.tobytes()
    if reading == 'pillow5':
        data = bytes(v if i % 4 == 3 else v >> 3 << 3 for i, v in enumerate(data))
    open(path(name, 'rgba'), 'wb').write(data)
    header = open(path(name), 'rb').read()
    header_size = struct.unpack_from('<I', header, 14)[0]
    if header_size == 12:
        bits, compression, alpha_mask = struct.unpack_from('<H', header, 24)[0], 0, 0
    else:
        bits, compression = struct.unpack_from('<HI', header, 28)
        alpha_mask = 0
        if compression == 6 or (compression == 3 and header_size >= 56):
            alpha_mask = struct.unpack_from('<I', header, 66)[0]
    print(name, picture.size[0], picture.size[1], reading, int(alpha_mask != 0), int(bits <= 8))
