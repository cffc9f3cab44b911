#!/usr/bin/python3
# Copies the one strip of a CCITT G4 TIFF (as Ghostscript's tiffg4 device
# writes it) into a raw fax file: the bytes a PDF /CCITTFaxDecode stream holds.
import struct
import sys

data = open(sys.argv[1], "rb").read()
assert data[:2] == b"II"
(ifd,) = struct.unpack_from("<I", data, 4)
(count,) = struct.unpack_from("<H", data, ifd)
tags = {}
for i in range(count):
    tag, typ, n, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * i)
    if typ == 3:
        value &= 0xFFFF
    tags[tag] = value
offset, length = tags[273], tags[279]
open(sys.argv[2], "wb").write(data[offset:offset + length])
