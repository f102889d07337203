# Writes small JPEG files of every kind the reader takes into the directory
# argv[1]: NAME.jpg, and NAME.rgba, Pillow's decoding of it turned by its Exif
# orientation (ImageOps.exif_transpose), as RGBA bytes, top row first.
# Pillow writes them all but the YCCK file, which ImageMagick writes (its
# CMYK JPEGs are YCCK). Prints "NAME WIDTH HEIGHT" per file, the size as
# shown.
import random
import struct
import subprocess
import sys

from PIL import Image, ImageOps

out = sys.argv[1]
rng = random.Random(2024)
W, H = 37, 21  # neither a whole number of blocks nor of 4:2:0 block groups


# A smooth picture with some grain: JPEG's own kind of content, and unlike
# every other row and column, so a wrong turn shows.
def photo(mode):
    im = Image.new('RGB', (W, H))
    im.putdata([((x * 255) // W, (y * 255) // H, (x * y * 7 + rng.randint(0, 40)) % 256)
                for y in range(H) for x in range(W)])
    return im.convert(mode)


# An Exif block of two IFD0 entries, the orientation second, in either byte
# order.
def exif(orientation, big_endian):
    e = '>' if big_endian else '<'
    tiff = (b'MM' if big_endian else b'II') + struct.pack(e + 'HI', 42, 8)
    tiff += struct.pack(e + 'H', 2)
    tiff += struct.pack(e + 'HHI', 0x010F, 2, 4) + b'Cam\0'
    tiff += struct.pack(e + 'HHIHH', 0x0112, 3, 1, orientation, 0)
    tiff += struct.pack(e + 'I', 0)
    return b'Exif\0\0' + tiff


def save(name, im, **options):
    im.save('%s/%s.jpg' % (out, name), 'JPEG', **options)


names = []
for name, mode, options in [
        ('baseline', 'RGB', dict(quality=90)),
        ('baseline444', 'RGB', dict(quality=95, subsampling=0)),
        ('progressive', 'RGB', dict(quality=85, progressive=True)),
        ('grey', 'L', dict(quality=90)),
        ('grey_progressive', 'L', dict(quality=90, progressive=True)),
        ('cmyk', 'CMYK', dict(quality=90)),
        ('cmyk_progressive', 'CMYK', dict(quality=90, progressive=True))]:
    save(name, photo(mode), **options)
    names.append(name)

photo('RGB').save('%s/ycck.png' % out)
subprocess.run(['convert', '%s/ycck.png' % out, '-colorspace', 'CMYK', '-quality', '90', '%s/ycck.jpg' % out],
               check=True)
names.append('ycck')

for orientation in range(1, 9):
    for big_endian in (False, True):
        name = 'exif%d_%s' % (orientation, 'mm' if big_endian else 'ii')
        save(name, photo('RGB'), quality=90, exif=exif(orientation, big_endian),
             progressive=orientation % 2 == 0)
        names.append(name)

for name in names:
    im = Image.open('%s/%s.jpg' % (out, name))
    shown = ImageOps.exif_transpose(im).convert('RGBA')
    with open('%s/%s.rgba' % (out, name), 'wb') as f:
        f.write(shown.tobytes())
    print(name, shown.size[0], shown.size[1])
