#!/usr/bin/env python3
"""Peer decoder for the benchmark: SABnzbd's sabyenc3 over saved articles.

Each input text file is split into its yEnc parts, each part is decoded by sabyenc3, and the bytes are
written at the part's begin offset in the output file named by the part, in OUTDIR.
"""
import os
import re
import sys

import sabyenc3

BEGIN = re.compile(rb" begin=(\d+)")


def decode(path, outdir, handles):
    with open(path, "rb") as f:
        text = f.read()
    at = 0
    while True:
        start = text.find(b"=ybegin", at)
        if start < 0:
            break
        end = text.find(b"=yend", start)
        end = text.find(b"\n", end) + 1 if end >= 0 else len(text)
        chunk = text[start:end]
        data, name, _ = sabyenc3.decode_usenet_chunks([chunk])
        match = BEGIN.search(chunk, 0, 400)
        offset = int(match.group(1)) - 1 if match else 0
        fd = handles.get(name)
        if fd is None:
            fd = handles[name] = os.open(os.path.join(outdir, name), os.O_WRONLY | os.O_CREAT, 0o644)
        os.pwrite(fd, data, offset)
        at = end


def main():
    outdir, paths = sys.argv[1], sys.argv[2:]
    handles = {}
    for path in paths:
        decode(path, outdir, handles)
    for fd in handles.values():
        os.close(fd)


if __name__ == "__main__":
    main()
