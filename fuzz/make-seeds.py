#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The seeds are kept in the repository; run this only to change them. Each seed is named after the
case it stands for. The pictures of PictureSettingsFuzz are drawn by the built renderer, given as
the first argument (default: build/tools/kestrune-render/kestrune-render).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_all(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


# The boxes' defaults, the texts that must read and those that must not, and the range edges.
number_texts = {
    "alfa": "30", "beta": "20", "x1": "-3.5", "x2": "3.5", "fi2": "6.28", "psi1": "-1.57",
    "leading-space": " 2", "trailing-point": "2.", "leading-point": ".5", "exponent": "1e1",
    "negative-exponent": "-1E-1", "lone-point": ".", "exponent-only": "e5",
    "signed-empty-mantissa": "-.e+7", "trailing-space": "2 ", "decimal-comma": "2,5",
    "empty": "", "lone-sign": "+", "exponent-without-digits": "1e", "exponent-sign-only": "1e+",
    "double-sign": "--1", "largest-double": "1.7976931348623157e308",
    "beyond-double": "1e400", "smallest-subnormal": "4.9e-324",
    "beyond-long-double": "1e5000", "below-long-double": "1e-5000",
    "long-exponent": "1e" + "9" * 40, "many-digits": "0." + "3" * 80 + "e-2",
    "negative-zero": "  -0", "tab": "\t1", "letters": "abc",
}
write_all("NumberReaderFuzz", {name: text.encode() for name, text in number_texts.items()})

# Links: as written, typed by hand, and damaged.
write_all("ViewLinkFuzz", {name: text.encode() for name, text in {
    "initial": "alfa=30&beta=20&x1=-3.5&x2=3.5&y1=-3.5&fi1=0&fi2=6.28&psi1=-1.57&psi2=1.57",
    "off-centre": "#alfa=200&beta=35&x1=1&x2=4&y1=-0.5&fi1=0&fi2=6.28&psi1=-1.57&psi2=1.57",
    "y2-kept": "x1=-2&x2=4.5&y1=-3&y2=3",
    "view": "alfa=60&event=12&zoom=8&centre=250,120&pixel=3,499&digits=all&"
            "exercise=kinds%3Dnext%26count%3D3",
    "beyond-double": "x1=1e%2B400&y2=1e9999",
    "escapes": "al%66a=%2B5&beta=%3",
    "twice": "alfa=1&alfa=2&&zoom=0&pixel=500,0",
    "empty": "",
}.items()})


def line(px, py, qx, qy, rgb=(200, 0, 0)):
    return struct.pack("<4i3B", px, py, qx, qy, *rgb)


def raster(width, height):
    # The target reads each size as byte % 48 - 2.
    return bytes([width + 2, height + 2])


write_all("LineRasterizerFuzz", {
    "shallow-down": raster(20, 20) + line(0, 0, 5, 2),
    "ties-keep-y": raster(20, 20) + line(0, 0, 4, 2),
    "steep-down-and-up": raster(20, 20) + line(0, 0, 2, 5) + line(0, 5, 2, 0),
    "shallow-up": raster(20, 20) + line(0, 5, 5, 3),
    "ends-swapped": raster(20, 20) + line(5, 0, 0, 2),
    "vertical": raster(20, 20) + line(3, 3, 3, 0) + line(3, 0, 3, 3),
    "diagonals": raster(20, 20) + line(0, 0, 4, 4) + line(0, 4, 4, 0),
    "point": raster(20, 20) + line(2, 2, 2, 2),
    "horizontal": raster(20, 20) + line(0, 1, 6, 1),
    "borders": raster(45, 45) + line(0, 0, 44, 44) + line(44, 0, 0, 44) + line(45, 0, 0, 0)
    + line(0, -1, 3, 3),
    "far-ends": raster(10, 10) + line(-2**31, 0, 2**31 - 1, 0) + line(5, 5, 2**31 - 1, -2**31),
    "one-pixel": raster(1, 1) + line(0, 0, 0, 0) + line(0, 0, 1, 0),
    "empty-raster": raster(0, 0) + line(0, 0, 0, 0),
    "negative-size": raster(-2, 5) + line(0, 0, 0, 0),
    "thin": raster(1, 40) + line(0, 0, 0, 39),
})


DEFAULTS = dict(X1=-3.5, X2=3.5, Y1=-3.5, Y2=3.5, Fi1=0, Fi2=6.28, Psi1=-1.57, Psi2=1.57,
                Alfa=30, Beta=20)
ORDER = ["X1", "X2", "Y1", "Y2", "Fi1", "Fi2", "Psi1", "Psi2", "Alfa", "Beta"]


def run(width=32, height=32, restart=0, **changes):
    values = dict(DEFAULTS, **changes)
    return struct.pack("<10d", *(values[key] for key in ORDER)) + bytes([width, height, restart])


write_all("PlotRunFuzz", {
    "defaults": run(),
    "largest-raster": run(width=40, height=40),
    "band": run(Psi1=0, Psi2=0.5),
    "fi-reversed": run(Fi1=6.28, Fi2=0),
    "psi-reversed": run(Psi1=1.57, Psi2=-1.57),
    "fi-equal-limits": run(Fi1=1, Fi2=1),
    "psi-equal-limits": run(Psi1=1, Psi2=1),
    "psi-range-too-small": run(Psi1=1e16, Psi2=1e16 + 2),
    "zero-width-window": run(X2=-3.5),
    "zero-height-window": run(Y2=-3.5),
    "zero-alfa": run(Alfa=0),
    "zero-beta": run(Beta=0),
    "tiny-beta": run(Beta=1e-308),
    "alfa-90-beta-14-faults": run(Alfa=90, Beta=14),
    "alfa-90-beta-15-draws": run(Alfa=90, Beta=15),
    "alfa-180": run(Alfa=180),
    "alfa-270": run(Alfa=270),
    "alfa-360": run(Alfa=360),
    "alfa-negative": run(Alfa=-120),
    "alfa-above-360": run(Alfa=400),
    "beta-negative": run(Beta=-20),
    "beta-90": run(Beta=90),
    "fi-beyond-real48": run(Fi1=1e38, Fi2=2e38),
    "huge-window": run(X1=-1e300, X2=1e300, Y1=-1e300, Y2=1e300),
    "pixel-beyond-int32": run(X1=-3e-9, X2=3e-9),
    "empty-raster": run(width=0, height=0),
    "empty-raster-zero-window": run(width=0, height=0, X2=-3.5),
    "parameters-below-real48": run(Fi1=1e-300, Fi2=2e-300, Psi1=-1e-300, Psi2=1e-300),
    "step-underflows": run(Fi1=0, Fi2=1e-320),
    "one-pixel": run(width=1, height=1),
    "start-again-first-family": run(restart=10),
    "start-again-second-family": run(restart=70),
    "start-again-stalled": run(Fi1=1, Fi2=1, restart=3),
})


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def settings_seeds(renderer):
    """Real pictures of the renderer, cut short, damaged, and with settings changed."""
    seeds = {}
    with tempfile.TemporaryDirectory() as folder:
        for name, options in {
            "png": ["--size", "8x6"],
            "ppm": ["--size", "3x2", "--alfa", "0.1"],
            "png-extremes": ["--size", "4x4", "--x1", "1e5000", "--fi2", "1e-4940",
                             "--psi1", "-0"],
        }.items():
            path = os.path.join(folder, "picture." + name[:3])
            # Faults still write the picture; the status does not matter here.
            subprocess.run([renderer] + options + ["-o", path], check=False)
            with open(path, "rb") as picture:
                seeds[name] = picture.read()
    png = seeds["png"]
    start = png.index(b"tEXt") - 4
    length = struct.unpack(">I", png[start:start + 4])[0]
    keyword = b"Kestrune settings\0"
    text = png[start + 8 + len(keyword):start + 8 + length]

    def replaced(new_text):
        return png[:start] + png_chunk(b"tEXt", keyword + new_text) + png[start + 12 + length:]

    damaged = bytearray(png)
    damaged[start + 30] ^= 1
    seeds.update({
        "png-cut-in-signature": png[:5],
        "png-cut-in-settings": png[:start + 40],
        "png-cut-after-settings": png[:start + 12 + length + 3],
        "png-damaged-crc": bytes(damaged),
        "png-not-a-number": replaced(text.replace(b"alfa=30", b"alfa=3O")),
        "png-unknown-key": replaced(text + b" gamma=1"),
        "png-missing-key": replaced(text[8:]),
        "png-huge-length": png[:start] + b"\xff\xff\xff\xf0tEXt" + png[start + 8:],
        "png-without-settings": png[:start] + png[start + 12 + length:],
        "ppm-cut-in-settings": seeds["ppm"][:40],
        "ppm-other-comment": b"P6\n# made by hand\n1 1\n255\n\1\2\3",
        "ppm-decimal-comma": seeds["ppm"].replace(b"alfa=0.1", b"alfa=0,1"),
        "not-a-picture": b"alfa=30 beta=20\n",
        "empty": b"",
    })
    return seeds


renderer = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    HERE, "..", "build", "tools", "kestrune-render", "kestrune-render")
if os.access(renderer, os.X_OK):
    write_all("PictureSettingsFuzz", settings_seeds(renderer))
else:
    print(f"no renderer at {renderer}: the seeds of PictureSettingsFuzz are left as they are")
