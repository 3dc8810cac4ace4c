// The SVG pictures of gamutxy-render in a real renderer: headless Chromium draws each SVG
// and its pixels are compared with the PNG that gamutxy-render draws of the same figure.
//
//     node tests/svg/test_svg_chromium.mjs --render build/gamutxy-render \
//          --modules DIR/node_modules --out DIR [--chromium /usr/bin/chromium]
//
// The PNG is drawn with hard edges (a pixel is filled when its centre is inside) and the
// browser draws the SVG with smooth ones, so the two differ on the edges by design. The
// tolerance: every pixel of the browser's picture, outside the text, must lie in each
// channel between the least and the greatest value of the PNG's 3 x 3 pixels around it
// and of the lines that pass within 1.5 pixels of its centre, widened by 6 levels. A
// smooth edge pixel is a blend of the colours of the shapes whose edges cross it and of
// what lies under them. The PNG's edges lie within half a pixel of the true ones, so those
// colours stand among its nine pixels, except for a line that the PNG painted over with
// another on the same pixels (a ring under the intersection's dots, two sections that
// share an edge): the browser still shows a trace of it at the smooth edge, hence the
// lines' colours. The 6 levels take the browser's 8-bit rounding of each blend where many
// edges meet: the rings' 360 hue wedges meet at the centre, where up to 5 levels were seen
// (2 to 3 elsewhere). Away from edges this asks for the PNG's colour within 6 levels, and at least 90 % of the pixels must be exactly equal, so
// a picture that is off everywhere by a little fails too. Text is compared as text: the SVG holds each string at the bitmap text's
// place and width (textLength), drawn in another font, so its box is left out.
//
// The same SVG moved by (2, 1) pixels must fail: the comparison can fail.
// Prints one line a check and "N passed, N failed"; exit status 1 if any failed.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { readPng, writePpm } from '../web/png.mjs';

const { values: args } = parseArgs({
    options: {
        render: { type: 'string' },
        modules: { type: 'string' },
        out: { type: 'string' },
        chromium: { type: 'string', default: '/usr/bin/chromium' },
    },
});
for (const name of ['render', 'modules', 'out'])
    if (args[name] === undefined) throw new Error(`--${name} is required`);
const { chromium } = createRequire(path.resolve(args.modules) + '/')('playwright-core');

const tolerance = 6;       // levels beyond the range of the neighbourhood and the lines
const least_exact = 0.90;  // share of compared pixels that must be equal to the level

const pictures = [
    { name: 'rings-srgb-rec2020', args: ['--rings', 'srgb,rec2020', '--intersection'] },
    { name: 'slice-50', args: ['--slice', '50'] },
    { name: 'rings-p3-optimal-640x480', args: ['--rings', 'p3-d65,optimal', '--size', '640x480'] },
];

// The CIELAB view: the PNG's triangles are coloured pixel by pixel and hidden by a depth
// buffer, the SVG's painted back to front, each in the colour of its centre. So here the
// browser's pixels must lie within 16 levels of the PNG's neighbourhood, all but 1 % of
// them (the seams and the folds' edges); the SVG of the solid seen from the other side
// must not.
const views = [
    { name: 'lab-optimal-surface', args: ['--view', 'lab', '--model', '5', '--surface'], azimuth: 30 },
    { name: 'lab-srgb-surface-rec2020-wire',
      args: ['--view', 'lab', '--model', '1', '--surface', '--wire', 'rec2020', '--elevation', '40'],
      azimuth: 120 },
    { name: 'lab-adobe-wireframe', args: ['--view', 'lab', '--model', '3', '--wireframe'], azimuth: 250 },
    // shaded, and a wire dashed where the surface hides it
    { name: 'ictcp-rec2020-shade-srgb-wire',
      args: ['--view', 'ictcp', '--model', '4', '--surface', '--shade', '--wire', 'srgb'], azimuth: 30 },
    { name: 'cam16ucs-srgb-wireframe-100',
      args: ['--view', 'cam16ucs', '--model', '1', '--wireframe', '--peak', '100'], azimuth: 120 },
];
const view_tolerance = 16, view_most_wrong = 0.01;

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) {
        passed++;
        console.log(`ok    ${what}${detail ? ': ' + detail : ''}`);
    } else {
        failed++;
        console.log(`FAIL  ${what}${detail ? ': ' + detail : ''}`);
    }
    return ok;
}

// The boxes of the SVG's text elements: from the baseline 13 pixels up and 4 down (the
// bitmap font's 12 rows above it and 3 below, and a pixel of smoothing), across the
// textLength and a pixel either side.
function textBoxes(svg) {
    const boxes = [];
    for (const m of svg.matchAll(/<text x="([-0-9.]+)" y="([-0-9.]+)"[^>]*textLength="([0-9.]+)"/g)) {
        const x = Number(m[1]), y = Number(m[2]), length = Number(m[3]);
        boxes.push([Math.floor(x) - 1, Math.floor(y) - 14, Math.ceil(x + length) + 1, Math.ceil(y) + 4]);
    }
    return boxes;
}

// Per pixel, the least and greatest level of each channel among the lines (SVG polylines)
// that pass within 1.5 pixels of its centre: [lo, hi] planes of width * height * 3.
function lineRanges(svg, width, height) {
    const lo = new Uint8Array(width * height * 3).fill(255), hi = new Uint8Array(width * height * 3);
    for (const m of svg.matchAll(/<polyline points="([^"]*)"[^>]*stroke="#([0-9a-f]{6})"/g)) {
        const p = m[1].split(' ').map(q => q.split(',').map(Number));
        const c = [0, 2, 4].map(i => parseInt(m[2].slice(i, i + 2), 16));
        for (let i = 0; i + 1 < p.length; i++) {
            const [ax, ay] = p[i], [bx, by] = p[i + 1];
            const dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            for (let y = Math.max(0, Math.floor(Math.min(ay, by) - 2)); y <= Math.min(height - 1, Math.max(ay, by) + 2); y++)
                for (let x = Math.max(0, Math.floor(Math.min(ax, bx) - 2)); x <= Math.min(width - 1, Math.max(ax, bx) + 2); x++) {
                    const px = x + 0.5, py = y + 0.5;
                    const t = len2 > 0 ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len2)) : 0;
                    const ex = ax + t * dx - px, ey = ay + t * dy - py;
                    if (ex * ex + ey * ey > 2.25) continue;
                    const at = 3 * (y * width + x);
                    for (let k = 0; k < 3; k++) {
                        lo[at + k] = Math.min(lo[at + k], c[k]);
                        hi[at + k] = Math.max(hi[at + k], c[k]);
                    }
                }
        }
    }
    return { lo, hi };
}

// Compares the browser's RGB with the PNG's over the pixels outside the boxes.
function compare(png, rgb, width, height, boxes, lines, levels = tolerance) {
    const skip = new Uint8Array(width * height);
    for (const [x0, y0, x1, y1] of boxes)
        for (let y = Math.max(0, y0); y <= Math.min(height - 1, y1); y++)
            for (let x = Math.max(0, x0); x <= Math.min(width - 1, x1); x++) skip[y * width + x] = 1;
    let compared = 0, exact = 0, wrong = 0, first = null;
    for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++) {
            if (skip[y * width + x]) continue;
            compared++;
            const at = 3 * (y * width + x);
            let same = true, inside = true;
            for (let c = 0; c < 3; c++) {
                let lo = 255, hi = 0;
                for (let dy = -1; dy <= 1; dy++)
                    for (let dx = -1; dx <= 1; dx++) {
                        const u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= width || v >= height) continue;
                        const p = png[3 * (v * width + u) + c];
                        lo = Math.min(lo, p);
                        hi = Math.max(hi, p);
                    }
                lo = Math.min(lo, lines.lo[at + c]);
                hi = Math.max(hi, lines.hi[at + c]);
                const s = rgb[at + c];
                same &&= s === png[at + c];
                inside &&= s >= lo - levels && s <= hi + levels;
            }
            exact += same;
            if (!inside && wrong++ === 0) first = [x, y, [...rgb.subarray(at, at + 3)], [...png.subarray(at, at + 3)]];
        }
    return { compared, exact, wrong, first };
}

rmSync(args.out, { recursive: true, force: true });
mkdirSync(args.out, { recursive: true });

const browser = await chromium.launch({
    executablePath: args.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
});
const context = await browser.newContext({ viewport: { width: 1280, height: 1024 }, deviceScaleFactor: 1 });
const page = await context.newPage();
await page.setContent('<!doctype html><body style="margin:0"></body>');

// The SVG drawn by the browser into a canvas of its size, read back as RGB.
async function draw(svg, width, height) {
    const b64 = await page.evaluate(async ({ svg, width, height }) => {
        const image = new Image();
        image.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        const rgba = g.getImageData(0, 0, width, height).data;
        const rgb = new Uint8Array(width * height * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        let text = '';
        for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
        return btoa(text);
    }, { svg, width, height });
    return new Uint8Array(Buffer.from(b64, 'base64'));
}

for (const p of pictures) {
    const pngFile = path.join(args.out, p.name + '.png'), svgFile = path.join(args.out, p.name + '.svg');
    execFileSync(args.render, [...p.args, '-o', pngFile], { stdio: 'inherit' });
    execFileSync(args.render, [...p.args, '-o', svgFile], { stdio: 'inherit' });
    const png = readPng(pngFile);
    const svg = readFileSync(svgFile, 'latin1');
    const rgb = await draw(svg, png.width, png.height);
    const boxes = textBoxes(svg);
    const lines = lineRanges(svg, png.width, png.height);
    const r = compare(png.rgb, rgb, png.width, png.height, boxes, lines);
    const share = r.exact / r.compared;
    const detail = `${r.compared} pixels outside ${boxes.length} texts, ${(100 * share).toFixed(2)} % equal, ` +
                   `${r.wrong} beyond the tolerance` + (r.first ? `, first at (${r.first[0]}, ${r.first[1]}): ` +
                   `${r.first[2]} against ${r.first[3]}` : '');
    if (!check(r.wrong === 0 && share >= least_exact && boxes.length > 0, `${p.name}: SVG in Chromium = PNG`, detail))
        writePpm(path.join(args.out, p.name + '-chromium.ppm'), png.width, png.height, Buffer.from(rgb));
    // The same picture two pixels right and one down must fail.
    const moved = svg.replace(/(<svg[^>]*>\n)/, '$1<g transform="translate(2,1)">\n').replace('</svg>', '</g>\n</svg>');
    const m = compare(png.rgb, await draw(moved, png.width, png.height), png.width, png.height, boxes, lines);
    check(m.wrong > 0, `${p.name}: the SVG moved by (2, 1) is told apart`, `${m.wrong} pixels beyond the tolerance`);
}
for (const v of views) {
    const file = path.join(args.out, v.name);
    const at = azimuth => [...v.args, '--azimuth', String(azimuth)];
    execFileSync(args.render, [...at(v.azimuth), '-o', file + '.png'], { stdio: 'inherit' });
    execFileSync(args.render, [...at(v.azimuth), '-o', file + '.svg'], { stdio: 'inherit' });
    execFileSync(args.render, [...at(v.azimuth + 180), '-o', file + '-behind.svg'], { stdio: 'inherit' });
    const png = readPng(file + '.png');
    const svg = readFileSync(file + '.svg', 'latin1');
    const boxes = textBoxes(svg);
    const none = { lo: new Uint8Array(png.width * png.height * 3).fill(255),
                   hi: new Uint8Array(png.width * png.height * 3) };
    const rgb = await draw(svg, png.width, png.height);
    const r = compare(png.rgb, rgb, png.width, png.height, boxes, none, view_tolerance);
    if (!check(r.wrong <= view_most_wrong * r.compared && boxes.length > 0, `${v.name}: SVG in Chromium = PNG`,
               `${r.wrong} of ${r.compared} pixels beyond ${view_tolerance} levels, ${(100 * r.exact / r.compared).toFixed(2)} % equal`))
        writePpm(file + '-chromium.ppm', png.width, png.height, Buffer.from(rgb));
    const behind = readFileSync(file + '-behind.svg', 'latin1');
    const b = compare(png.rgb, await draw(behind, png.width, png.height), png.width, png.height, boxes, none,
                      view_tolerance);
    check(b.wrong > view_most_wrong * b.compared, `${v.name}: the solid seen from behind is told apart`,
          `${b.wrong} pixels beyond ${view_tolerance} levels`);
}
await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
