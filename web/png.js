// A picture as an 8-bit RGB PNG file, for the page's download of the canvas: the same
// kind of file gamutxy-render writes (non-interlaced, no chunk but IHDR, IDAT and IEND),
// every row unfiltered, compressed by the browser's zlib stream.
//
//     const blob = await encodePng(800, 600, rgb); // rgb: 3 bytes a pixel, rows top first
'use strict';

const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

// A chunk: its length, type, data and the CRC of type and data.
function pngChunk(type, data) {
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(data, 8);
    view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
    return chunk;
}

async function encodePng(width, height, rgb) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB, deflate, filters of method 0, no interlace
    const stride = width * 3;
    const raw = new Uint8Array(height * (stride + 1)); // each row: filter type 0, its bytes
    for (let y = 0; y < height; y++) raw.set(rgb.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
    const zlib = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
    const compressed = new Uint8Array(await new Response(zlib).arrayBuffer());
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Blob([signature, pngChunk('IHDR', header), pngChunk('IDAT', compressed),
                     pngChunk('IEND', new Uint8Array(0))], { type: 'image/png' });
}
