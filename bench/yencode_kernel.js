#!/usr/bin/env node
// Peer kernel figure for the benchmark: the npm package yencode's in-memory decode of one section's
// data lines.
//
// Times yencode.decodeTo on the data lines of the section that `kernel_bench --write-section=PATH`
// writes (the bytes between its header line and its trailer line, the bytes of kernel_bench's scan
// figures), into one reused buffer, and prints the median over RUNS runs of at least half a second
// each, in bytes of data lines a second: the same measure as kernel_bench.
//   NODE_PATH=FOLDER/node_modules node yencode_kernel.js PATH [RUNS]
'use strict';
const fs = require('fs');
const yencode = require('yencode');

const [path, runsArg] = process.argv.slice(2);
const runs = runsArg ? Number(runsArg) : 5;
const section = fs.readFileSync(path);
const first = section.indexOf('\r\n') + 2;
const lines = section.subarray(first, section.lastIndexOf('=yend'));
// decodeTo wants room for the whole input.
const output = Buffer.alloc(lines.length);

// The decoded bytes must be the section's data, whose CRC the trailer gives.
const written = yencode.decodeTo(lines, output);
const crc = /crc32=([0-9a-f]+)/.exec(section.subarray(section.lastIndexOf('=yend')).toString());
if (crc && yencode.crc32(output.subarray(0, written)).toString('hex') !== crc[1].padStart(8, '0')) {
    console.error('yencode decoded the section wrongly');
    process.exit(1);
}

const rates = [];
for (let run = 0; run < runs; ++run) {
    let calls = 0;
    const start = process.hrtime.bigint();
    let elapsed;
    do {
        yencode.decodeTo(lines, output);
        ++calls;
        elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    } while (elapsed < 0.5);
    rates.push((calls * lines.length) / elapsed);
}
rates.sort((a, b) => a - b);
console.log(Math.round(rates[Math.floor(runs / 2)]).toString());
