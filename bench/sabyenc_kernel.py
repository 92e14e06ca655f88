#!/usr/bin/env python3
"""Peer kernel figure for the benchmark: sabyenc3's in-memory decode of one whole section.

Times sabyenc3.decode_usenet_chunks on the section that `kernel_bench --write-section=PATH` writes,
whose data lines are the bytes of kernel_bench's scan figures, and prints the median over RUNS runs
of at least half a second each, in bytes of data lines a second: the same measure as kernel_bench.
  sabyenc_kernel.py PATH [RUNS]
"""
import statistics
import sys
import time

import sabyenc3


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with open(path, "rb") as f:
        section = f.read()
    lines_bytes = section.rindex(b"=yend") - (section.index(b"\r\n") + 2)
    # sabyenc3 also checks the trailer's CRC, which it computes as it decodes; a wrong one raises.
    sabyenc3.decode_usenet_chunks([section])
    rates = []
    for _ in range(runs):
        calls = 0
        start = time.perf_counter()
        while True:
            sabyenc3.decode_usenet_chunks([section])
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= 0.5:
                break
        rates.append(calls * lines_bytes / elapsed)
    print(f"{statistics.median(rates):.0f}")


if __name__ == "__main__":
    main()
