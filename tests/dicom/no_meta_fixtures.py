#!/usr/bin/python3
"""Writes one small data set in the encodings a reader must guess, for NoMetaHeaderTest.cpp.

Usage: no_meta_fixtures.py SOURCE OUTDIR

From SOURCE (a file with a meta header) it writes into OUTDIR:
  raw-implicit-little.dcm   DCMTK's dcmconv -F +ti: no preamble, no meta header
  raw-explicit-little.dcm   dcmconv -F +te
  raw-explicit-big.dcm      dcmconv -F +tb
  meta-without-syntax-implicit.dcm   pydicom: preamble and meta header without (0002,0010),
  meta-without-syntax-explicit.dcm   then an implicit or explicit VR little endian body
and, for each, what pydicom reads from it (forced, so it guesses as well):
  NAME.pixels       the pixel data value in little-endian order
  NAME.values       lines "gggg,eeee TEXT" for a few elements, then "COUNT n": the number of
                    top-level elements outside group 0002 (group lengths left out)
"""
import copy
import os
import subprocess
import sys
import warnings

warnings.simplefilter("ignore")

import pydicom  # noqa: E402

VALUES = [(0x0010, 0x0010), (0x0010, 0x0020), (0x0008, 0x0060), (0x0018, 0x0050),
          (0x0028, 0x0010), (0x0028, 0x0011), (0x0028, 0x0100), (0x0028, 0x0103)]


def describe(path, name, outdir):
    ds = pydicom.dcmread(path, force=True)
    lines = []
    for group, element in VALUES:
        value = ds[(group, element)].value
        lines.append("%04x,%04x %s" % (group, element, value))
    lines.append("COUNT %d" % len([e for e in ds if e.tag.group != 2 and e.tag.element != 0]))
    with open(os.path.join(outdir, name + ".values"), "w") as out:
        out.write("\n".join(lines) + "\n")
    pixels = bytearray(ds.PixelData)
    if not ds.is_little_endian and ds.BitsAllocated == 16:
        pixels[0::2], pixels[1::2] = pixels[1::2], pixels[0::2]
    with open(os.path.join(outdir, name + ".pixels"), "wb") as out:
        out.write(bytes(pixels))


def main():
    source, outdir = sys.argv[1], sys.argv[2]
    names = []
    for option, name in (("+ti", "raw-implicit-little"), ("+te", "raw-explicit-little"),
                         ("+tb", "raw-explicit-big")):
        subprocess.run(["dcmconv", "-F", option, source, os.path.join(outdir, name + ".dcm")],
                       check=True)
        names.append(name)
    for implicit, name in ((True, "meta-without-syntax-implicit"),
                           (False, "meta-without-syntax-explicit")):
        ds = pydicom.dcmread(source)
        ds.file_meta = copy.deepcopy(ds.file_meta)
        del ds.file_meta.TransferSyntaxUID
        ds.is_implicit_VR = implicit
        ds.is_little_endian = True
        ds.save_as(os.path.join(outdir, name + ".dcm"), write_like_original=True)
        names.append(name)
    for name in names:
        describe(os.path.join(outdir, name + ".dcm"), name, outdir)
    print("\n".join(names))


if __name__ == "__main__":
    main()
