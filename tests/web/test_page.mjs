// The web page in headless Chromium, against gamutxy-render's pictures.
//
//     node tests/web/test_page.mjs --site build/web/site --render build/gamutxy-render \
//          --modules DIR/node_modules --out DIR [--references DIR] [--corrupt VIEW]
//
// Serves the page on 127.0.0.1, loads it, and types real key events. Every frame the
// canvas shows (read back with getImageData) must equal, byte for byte, the picture of
// its view that gamutxy-render writes (--all into OUT/references, or the PNG files of
// --references); all 20 views are visited. A key that changes nothing must put nothing
// on the canvas. The waiting picture must be painted before the first complete one,
// and a page whose module does not load must say so. Frames are compared by their
// SHA-256 in the page; the bytes cross over only on a mismatch, and are then written to
// OUT as PPM with the first differing pixels listed.
//
// --corrupt VIEW changes one byte of that view's reference: the run must then fail on
// that view, which shows that the comparison can fail.
//
// Then the controls: another illuminant, the 10 degree observer and the u'v' diagram must
// give gamutxy-render's pictures with --illuminant, --observer and --diagram, and the page's
// coverage table must be gamutxy-report's text for the selection (default and chosen).
// The status line names the picture on the canvas. The downloads (the canvas as PNG, the
// solid as PLY and glb, each table as CSV) must be the programs' files: the PNG's pixels
// gamutxy-render's, the others byte for byte. The user's files are read by the worker:
// with the worker slowed down, a key's frame must come while a file is being read.
//
// Prints the page's timings (load to first picture, key to picture per view), and ends
// with "N passed, N failed"; the exit status is 1 if any check failed.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { serve } from '../../web/serve.mjs';
import { readPng, writePpm } from './png.mjs';

const { values: args } = parseArgs({
    options: {
        site: { type: 'string' },
        render: { type: 'string' },
        report: { type: 'string' },
        references: { type: 'string' },
        modules: { type: 'string' },
        out: { type: 'string' },
        chromium: { type: 'string', default: '/usr/bin/chromium' },
        corrupt: { type: 'string' },
    },
});
for (const name of ['site', 'modules', 'out'])
    if (args[name] === undefined) throw new Error(`--${name} is required`);
if ((args.render === undefined) === (args.references === undefined))
    throw new Error('give one of --render and --references');
if (args.render === undefined || args.report === undefined)
    throw new Error('--render and --report are needed for the controls\' pictures and tables');

const { chromium } = createRequire(path.resolve(args.modules) + '/')('playwright-core');

const width = 800, height = 600;
const keySummary = [
    'Gamuts projected on the xy plane',
    '[1]: sRGB',
    '[2]: P3-D65',
    '[3]: Adobe RGB',
    '[4]: Rec. 2020',
    '[5]: Optimal solid',
    '[W/S]: wireframe / surface model',
    '[X/Z]: xy / X+Y+Z=const',
    '[ESC]: close the window',
    '',
].join('\n');

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) {
        passed++;
        console.log(`ok    ${what}`);
    } else {
        failed++;
        console.log(`FAIL  ${what}${detail ? ': ' + detail : ''}`);
    }
    return ok;
}

const sha256 = bytes => createHash('sha256').update(bytes).digest('hex');

// ---- the reference pictures, by view ----

rmSync(args.out, { recursive: true, force: true });
mkdirSync(args.out, { recursive: true });
let referenceDir = args.references;
if (args.render !== undefined) {
    referenceDir = path.join(args.out, 'references');
    execFileSync(args.render, ['--all', referenceDir], { stdio: 'inherit' });
}
const references = new Map(); // "model plane surface" -> { name, rgb, hash }
for (const name of readdirSync(referenceDir).sort()) {
    const match = /^model([1-5])-.*-(xy|triangle)-(wireframe|surface)\.png$/.exec(name);
    if (!match) continue;
    const png = readPng(path.join(referenceDir, name));
    if (png.width !== width || png.height !== height) throw new Error(`${name}: not ${width} x ${height}`);
    const view = `${match[1]} ${match[2] === 'triangle' ? 1 : 0} ${match[3] === 'surface' ? 1 : 0}`;
    references.set(view, { name, rgb: png.rgb, hash: sha256(png.rgb) });
}
if (references.size !== 20) throw new Error(`${referenceDir}: ${references.size} views, not 20`);
if (args.corrupt !== undefined) {
    const ref = [...references.values()].find(r => r.name.startsWith(args.corrupt));
    if (ref === undefined) throw new Error(`--corrupt ${args.corrupt}: no such view`);
    ref.rgb[(300 * width + 400) * 3 + 1] ^= 1; // green of pixel (400, 300)
    ref.hash = sha256(ref.rgb);
    console.log(`corrupted the reference of ${ref.name} at pixel (400, 300)`);
}

// ---- the browser ----

// Before the page's own script: every putImageData on the page is counted, the first
// one's pixels kept, and each noted as painted once a frame callback follows it.
function instrument() {
    const puts = (window.__puts = []);
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const entry = { painted: false };
        if (puts.length === 0) entry.rgba = new Uint8Array(image.data);
        puts.push(entry);
        requestAnimationFrame(() => (entry.painted = true));
        return put.call(this, image, ...rest);
    };
}

// In the page: the canvas's pixels as RGB, and their SHA-256 (or base64 when asked).
async function canvasPicture(asBase64) {
    const canvas = document.getElementById('view');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (asBase64) {
        let text = '';
        for (let i = 0; i < rgb.length; i += 0x8000)
            text += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
        return btoa(text);
    }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', rgb));
    return Array.from(digest, b => b.toString(16).padStart(2, '0')).join('');
}

const browser = await chromium.launch({
    executablePath: args.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
});
const servers = [];
async function openPage(site, tableDelay = 0) {
    const { server, url } = await serve(site);
    servers.push(server);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 },
                                               deviceScaleFactor: 1 });
    await context.addInitScript(instrument);
    if (tableDelay > 0) // the table's worker answering that much later
        await context.route('**/table.js', async route => {
            const response = await route.fetch();
            const delayed = `const post = self.postMessage.bind(self);
self.postMessage = m => setTimeout(() => post(m), ${tableDelay});
` + (await response.text());
            await route.fulfill({ response, body: delayed });
        });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    page.requested = [];
    page.on('request', request => page.requested.push(new URL(request.url()).pathname));
    await page.goto(url);
    await page.waitForFunction(() => gamutxy.firstPicture !== null || gamutxy.failed !== null,
                               null, { timeout: 60000 });
    return { page, errors };
}

// The canvas against the reference of the view; the bytes only on a mismatch.
let mismatches = 0;
async function compare(page, view, what,
                       ref = references.get(`${view.model} ${view.plane} ${view.surface}`)) {
    const hash = await page.evaluate(canvasPicture, false);
    if (hash === ref.hash) return check(true, `${what}: ${ref.name}`);
    const rgb = Buffer.from(await page.evaluate(canvasPicture, true), 'base64');
    const differing = [];
    for (let i = 0; i < rgb.length; i += 3)
        if (rgb[i] !== ref.rgb[i] || rgb[i + 1] !== ref.rgb[i + 1] || rgb[i + 2] !== ref.rgb[i + 2])
            differing.push(i / 3);
    const actual = path.join(args.out, `actual-${++mismatches}-${ref.name.replace('.png', '.ppm')}`);
    writePpm(actual, width, height, rgb);
    const first = differing.slice(0, 5).map(p => {
        const x = p % width, y = (p - x) / width, i = p * 3;
        return `(${x}, ${y}) page ${[...rgb.subarray(i, i + 3)]} reference ${[...ref.rgb.subarray(i, i + 3)]}`;
    });
    return check(false, `${what}: ${ref.name}`,
                 `${differing.length} of ${width * height} pixels differ, first ${first.join('; ')}; the page's frame is in ${actual}`);
}

const page_puts = page => page.evaluate(() => window.__puts.length);

// The file a click on the control downloads, as bytes.
async function downloaded(page, control) {
    const [file] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }),
                                      page.click(control)]);
    return readFileSync(await file.path());
}

// The status line's words for a view, as the page names the picture.
const modelNames = ['sRGB', 'P3-D65', 'Adobe RGB', 'Rec. 2020'];
function viewName(view, selection = 'D65, 2 degrees') {
    const model = view.model <= 4 ? modelNames[view.model - 1]
        : `The optimal colour solid (${selection})`;
    const plane = ['the xy diagram', 'the X+Y+Z=const triangle', 'the u\'v\' diagram'][view.plane];
    return `${model} on ${plane}, ${view.surface ? 'surface' : 'wireframe'}`;
}
const statusLine = page => page.evaluate(() => document.getElementById('status').textContent);

try {
    // ---- start-up ----
    const { page, errors } = await openPage(args.site);
    check((await page.evaluate(() => gamutxy.failed)) === null, 'the module loads');
    const layout = await page.evaluate(() => {
        const canvas = document.getElementById('view');
        const box = canvas.getBoundingClientRect();
        return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
                 rendering: getComputedStyle(canvas).imageRendering, title: document.title,
                 summary: document.getElementById('summary').textContent };
    });
    check(layout.width === width && layout.height === height && layout.cssWidth === width &&
          layout.cssHeight === height && layout.rendering === 'pixelated',
          'the canvas is 800 x 600 pictures pixels in as many CSS pixels, never smoothed',
          JSON.stringify(layout));
    check(layout.title === 'Gamuts projected on the xy plane', 'the title is the window\'s', layout.title);
    check(layout.summary === keySummary, 'the key summary is the one the window prints',
          JSON.stringify(layout.summary));
    check(!page.requested.some(p => p.endsWith('/favicon.ico')), 'the page asks for no favicon',
          page.requested.join(' '));

    // "Wait a moment..." in the light grey, on the rows about its baseline at 135.
    const startup = await page.evaluate(() => {
        let notice = 0;
        const rgba = window.__puts[0]?.rgba;
        for (let y = 120; rgba && y < 140; y++)
            for (let x = 0; x < 144; x++) {
                const i = (y * 800 + x) * 4;
                if (rgba[i] === 204 && rgba[i + 1] === 204 && rgba[i + 2] === 204) notice++;
            }
        return { puts: window.__puts.length, painted: window.__puts[0]?.painted, notice };
    });
    check(startup.puts === 2 && startup.painted,
          'start-up puts the waiting picture on the canvas, painted, then the first frame',
          JSON.stringify(startup));
    check(startup.notice > 100, 'the waiting picture shows "Wait a moment..."',
          `${startup.notice} text pixels`);
    const view = { model: 5, plane: 0, surface: 0 };
    await compare(page, view, 'start-up');

    // ---- every view, one key at a time ----
    // Without compareIt, the view's picture is checked by the caller.
    async function press(key, change, compareIt = true) {
        const before = await page_puts(page);
        await page.keyboard.press(key);
        await page.waitForFunction(() => !gamutxy.busy);
        const after = await page_puts(page);
        if (change === null) {
            check(after === before, `key ${key} changes nothing and draws nothing`,
                  `${after - before} canvas updates`);
        } else {
            Object.assign(view, change);
            check(after === before + 1, `key ${key} draws one frame`, `${after - before} canvas updates`);
            if (compareIt) {
                const shown = await statusLine(page);
                check(shown.startsWith(viewName(view) + ': '), `after key ${key} the status line names the picture`,
                      shown);
            }
        }
        if (compareIt) await compare(page, view, `after key ${key}`);
    }
    const unchanged = async () => {
        await press(String(view.model), null);
        await press(view.plane ? 'z' : 'x', null);
        await press(view.surface ? 'S' : 'W', null);
    };
    await unchanged();
    for (const [index, model] of [5, 1, 2, 3, 4].entries()) {
        if (index > 0) await press(String(model), { model });
        await press(view.surface ? 'w' : 's', { surface: 1 - view.surface });
        await press(view.plane ? 'X' : 'Z', { plane: 1 - view.plane });
        await press(view.surface ? 'W' : 'S', { surface: 1 - view.surface });
    }
    await unchanged();
    for (const key of ['q', 'Q', 'Escape', 'a', '6', 'Enter', 'u', 'U', '0', 'h', '+', '-'])
        await press(key, null);
    check(await page.evaluate(() => gamutxy.ready && gamutxy.failed === null),
          'the page goes on after ESC and Q');

    // Keys typed faster than frames are drawn share one frame, as in GLUT's loop.
    {
        const before = await page_puts(page);
        await page.evaluate(() => {
            for (const key of ['1', 'x', 'w'])
                document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        });
        await page.waitForFunction(() => !gamutxy.busy);
        Object.assign(view, { model: 1, plane: 0, surface: 0 });
        check((await page_puts(page)) === before + 1, 'three keys in one turn draw one frame');
        await compare(page, view, 'after the keys 1 X W together');
    }

    // The buttons act as the keys.
    await page.click('button[data-key="3"]');
    await page.waitForFunction(() => !gamutxy.busy);
    view.model = 3;
    await compare(page, view, 'after the button 3');
    // The CIELAB view's buttons do nothing on a diagram, as their keys.
    for (const key of ['h', '+', '-']) {
        const before = await page_puts(page);
        await page.click(`button[data-key="${key}"]`);
        await page.waitForFunction(() => !gamutxy.busy);
        check((await page_puts(page)) === before, `the button ${key} on a diagram draws nothing`);
    }

    // ---- the coverage table, the illuminant, the observer and u'v' ----
    const report = options => execFileSync(args.report, options, { encoding: 'utf8' });
    async function checkTable(options, what) {
        const count = await page.evaluate(() => gamutxy.tables.length);
        await page.waitForFunction(n => gamutxy.tables.length >= n, Math.max(count, 1));
        const shown = await page.evaluate(() => document.getElementById('coverage').textContent);
        const expected = report(options);
        check(shown === expected, `${what}: the coverage table is gamutxy-report's`,
              shown.split('\n').find((line, i) => line !== expected.split('\n')[i]));
    }
    await checkTable([], 'D65, 2 degrees');

    // ---- downloads: the picture, the solid shown, the coverage table ----
    if (args.corrupt === undefined) {
        const reference = path.join(args.out, 'download-reference');
        const saved = path.join(args.out, 'download.png');
        writeFileSync(saved, await downloaded(page, '#save-png'));
        execFileSync(args.render, ['--model', '3', '-o', reference + '.png']);
        const png = readPng(saved), expected = readPng(reference + '.png');
        check(png.width === width && png.height === height && png.rgb.equals(expected.rgb),
              'the picture downloaded as PNG is gamutxy-render\'s, pixel for pixel');
        for (const [format, space] of [['ply', 'xyz'], ['glb', 'xyz'], ['ply', 'lab']]) {
            await page.selectOption('#mesh-space', space);
            const bytes = await downloaded(page, `#save-${format}`);
            const file = `${reference}-${space}.${format}`;
            execFileSync(args.render, ['--model', '3', '--mesh', file, '--mesh-space', space]);
            if (!check(bytes.equals(readFileSync(file)),
                       `the solid downloaded as ${format} in ${space} is gamutxy-render --mesh's, byte for byte`,
                       `the page's in ${file}.page`))
                writeFileSync(`${file}.page`, bytes);
        }
        const csv = (await downloaded(page, '#coverage-csv')).toString('latin1');
        check(csv === execFileSync(args.report, ['--csv'], { encoding: 'latin1' }),
              'the coverage table downloaded as CSV is gamutxy-report --csv\'s');

        // The volume table: references chosen, and one that names nothing refused with
        // the report's message.
        async function volumes(list) {
            const count = await page.evaluate(() => gamutxy.volumeTables.length);
            await page.fill('#references', list);
            await page.click('#show-volumes');
            await page.waitForFunction(n => gamutxy.volumeTables.length > n, count, { timeout: 120000 });
            return page.evaluate(() => ({ ...gamutxy.volumeTables[gamutxy.volumeTables.length - 1],
                text: document.getElementById('volume-table').textContent,
                status: document.getElementById('volume-status').textContent }));
        }
        const list = 'srgb,rec2020,pointer';
        const shown = await volumes(list);
        check(shown.error === null && shown.text === report(['--volumes', '--reference', list]),
              `the volume table against ${list} is gamutxy-report --volumes's`, shown.error ?? '');
        const volumeCsv = (await downloaded(page, '#volume-csv')).toString('latin1');
        check(volumeCsv === execFileSync(args.report, ['--volumes', '--reference', list, '--csv'],
                                         { encoding: 'latin1' }),
              'the volume table downloaded as CSV is gamutxy-report\'s');
        console.log(`timing: the volume table against ${list}: ${shown.ms.toFixed(1)} ms`);
        let expectedError = '';
        try {
            execFileSync(args.report, ['--volumes', '--reference', 'srgb,nothing'], { stdio: 'pipe' });
        } catch (error) {
            expectedError = error.stderr.toString().trim().replace(/^gamutxy-report: /, '');
        }
        const refused = await volumes('srgb,nothing');
        check(expectedError !== '' && refused.error === expectedError && refused.status === expectedError,
              'a reference that names nothing is refused with gamutxy-report\'s message',
              JSON.stringify([refused.error, expectedError]));
    }

    let extra = 0;
    async function compareRendered(options, what) {
        const file = path.join(args.out, `selected-${++extra}.png`);
        const full = [...options, '--model', String(view.model),
                      '--diagram', ['xy', 'triangle', 'uv'][view.plane],
                      view.surface ? '--surface' : '--wireframe', '-o', file];
        execFileSync(args.render, full, { stdio: 'inherit' });
        const png = readPng(file);
        const name = `gamutxy-render ${full.slice(0, -2).join(' ')}`;
        const ref = { name, rgb: png.rgb, hash: sha256(png.rgb) };
        return compare(page, view, what, ref);
    }
    async function choose(control, value, options) {
        const before = await page_puts(page);
        const tables = await page.evaluate(() => gamutxy.tables.length);
        await page.evaluate(([control, value]) => { // as a user's choice: the value, then 'change'
            const select = document.querySelector(control);
            select.value = value;
            select.dispatchEvent(new Event('change', { bubbles: true }));
        }, [control, value]);
        await page.waitForFunction(n => gamutxy.tables.length > n && !gamutxy.busy, tables,
                                   { timeout: 60000 });
        check((await page_puts(page)) === before + 2,
              `${control} ${value}: the waiting picture, then one frame`);
        await compareRendered(options, `${control} ${value}`);
        await checkTable(options, `${control} ${value}`);
    }
    await choose('#illuminant', 'A', ['--illuminant', 'A']);
    await press('S', { surface: 1 }, false);
    await compareRendered(['--illuminant', 'A'], 'illuminant A, after key S');
    await choose('#observer', '10', ['--illuminant', 'A', '--observer', '10']);
    await press('5', { model: 5 }, false);
    await compareRendered(['--illuminant', 'A', '--observer', '10'], 'A, 10 degrees, after key 5');
    await press('u', { plane: 2 }, false);
    await compareRendered(['--illuminant', 'A', '--observer', '10'], 'A, 10 degrees, after key U');
    await choose('#illuminant', 'D65', ['--illuminant', 'D65', '--observer', '10']);
    await choose('#observer', '2', ['--illuminant', 'D65', '--observer', '2']);
    check(errors.length === 0, 'no script error on the page', errors.join('; '));
    const selections = await page.evaluate(() => gamutxy.selections);
    for (const t of selections)
        console.log(`timing: ${t.illuminant}, ${t.observer} degrees: ${t.ms.toFixed(1)} ms to the painted picture, the table in ${t.tableMs.toFixed(1)} ms`);

    // U's and 0's buttons in the default run: the run becomes one started with --diagram uv
    // or --model none.
    for (const [key, options] of [['u', ['--diagram', 'uv']], ['0', ['--model', 'none']]]) {
        const { page: fresh } = await openPage(args.site);
        await fresh.click(`button[data-key="${key}"]`);
        await fresh.waitForFunction(() => !gamutxy.busy);
        const file = path.join(args.out, `default-${options[1]}.png`);
        execFileSync(args.render, [...options, '-o', file], { stdio: 'inherit' });
        const png = readPng(file);
        await compare(fresh, null, `${key.toUpperCase()}'s button in the default run`,
                      { name: `gamutxy-render ${options.join(' ')}`, rgb: png.rgb, hash: sha256(png.rgb) });
    }

    // ---- keys never wait for a table ----
    // With the table's worker made slow, a key's frame comes while the table is computed.
    if (args.corrupt === undefined) {
        const { page: slow } = await openPage(args.site, 4000);
        await slow.waitForFunction(() => gamutxy.ready);
        const before = await slow.evaluate(() => gamutxy.keyToPicture.length);
        await slow.keyboard.press('1');
        await slow.waitForFunction(n => gamutxy.keyToPicture.length > n, before, { timeout: 3000 });
        const during = await slow.evaluate(() => ({ tables: gamutxy.tables.length,
            text: document.getElementById('coverage').textContent }));
        check(during.tables === 0 && during.text === 'Computing the table...',
              'a key\'s frame is drawn while the table is computed', JSON.stringify(during));
        await compare(slow, { model: 1, plane: 0, surface: 0 }, 'key 1 while the table is computed');
        await slow.waitForFunction(() => gamutxy.tables.length > 0, null, { timeout: 60000 });
        const table = await slow.evaluate(() => document.getElementById('coverage').textContent);
        check(table === report([]), 'then the worker\'s table is gamutxy-report\'s');

        // A file is read by the worker: a key's frame comes while it is read, and then the
        // picture has the file's spectra, as gamutxy-render draws them.
        const spectraDir = path.join(path.dirname(new URL(import.meta.url).pathname),
                                     '../../fuzz/corpus/spectra');
        await slow.setInputFiles('#files', path.join(spectraDir, 'reflectance.csv'));
        const keys = await slow.evaluate(() => gamutxy.keyToPicture.length);
        await slow.keyboard.press('2');
        await slow.waitForFunction(n => gamutxy.keyToPicture.length > n, keys, { timeout: 3000 });
        const reading = await slow.evaluate(() => ({ inputs: gamutxy.inputs.length,
                                                     frames: gamutxy.keyToPicture.length }));
        check(reading.inputs === 0, 'a key\'s frame is drawn while a file is read', JSON.stringify(reading));
        await slow.waitForFunction(() => gamutxy.inputs.length > 0 && !gamutxy.busy, null,
                                   { timeout: 60000 });
        const added = await slow.evaluate(() => gamutxy.inputs[0]);
        check(added.ok, 'then the file is read', JSON.stringify(added));
        const file = path.join(args.out, `slow-${++extra}.png`);
        execFileSync(path.resolve(args.render), ['--spectra', 'reflectance.csv', '--model', '2', '-o', file],
                     { cwd: spectraDir });
        const png = readPng(file);
        await compare(slow, { model: 2, plane: 0, surface: 0 }, 'the spectra read while keys were taken',
                      { name: 'gamutxy-render --spectra reflectance.csv --model 2', rgb: png.rgb,
                        hash: sha256(png.rgb) });
    }

    // ---- the CIELAB view: L's button, the arrow keys and a drag ----
    // Each frame gamutxy-render's --view lab at the angles the page has turned to.
    if (args.corrupt === undefined) {
        const { page: solid, errors: solidErrors } = await openPage(args.site);
        await solid.waitForFunction(() => gamutxy.ready);
        const angle = { model: 5, azimuth: 30, elevation: 15, surface: 0, zoom: 1, shade: false,
                        space: 'lab', peak: null };
        async function compareLab(what) {
            const file = path.join(args.out, `lab-${++extra}.png`);
            const options = ['--view', angle.space, ...(angle.peak ? ['--peak', String(angle.peak)] : []),
                             '--model', String(angle.model), '--azimuth', String(angle.azimuth),
                             '--elevation', String(angle.elevation),
                             angle.surface ? '--surface' : '--wireframe',
                             ...(angle.zoom !== 1 ? ['--zoom', String(angle.zoom)] : []),
                             ...(angle.shade ? ['--shade'] : []), '-o', file];
            execFileSync(args.render, options);
            const png = readPng(file);
            await compare(solid, null, what, { name: `gamutxy-render ${options.slice(0, -2).join(' ')}`,
                                               rgb: png.rgb, hash: sha256(png.rgb) });
        }
        const settled = () => solid.waitForFunction(() => !gamutxy.busy);
        await solid.click('button[data-key="l"]');
        await settled();
        await compareLab('L\'s button');
        const named = await statusLine(solid);
        check(named.startsWith('The optimal colour solid (D65, 2 degrees) in CIELAB, wireframe: '),
              'the status line names the CIELAB view', named);
        await solid.keyboard.press('ArrowRight');
        await settled();
        angle.azimuth -= 15;
        await compareLab('the right arrow');
        await solid.keyboard.press('ArrowUp');
        await settled();
        angle.elevation += 15;
        await compareLab('the up arrow');
        await solid.keyboard.press('s');
        await settled();
        angle.surface = 1;
        await compareLab('key S');
        const box = await solid.evaluate(() => {
            const r = document.getElementById('view').getBoundingClientRect();
            return { x: r.left, y: r.top };
        });
        await solid.mouse.move(box.x + 400, box.y + 300);
        await solid.mouse.down();
        for (let step = 1; step <= 4; step++)
            await solid.mouse.move(box.x + 400 + 20 * step, box.y + 300 - 5 * step);
        await solid.mouse.up();
        await settled();
        angle.azimuth = (angle.azimuth - 0.5 * 80 + 360) % 360; // as the window keeps it
        angle.elevation += 0.5 * -20;
        await compareLab('a drag 80 pixels right and 20 up');
        // the wheel zooms a step of 1.25, as the window's buttons 3 and 4; H shades
        await solid.mouse.move(box.x + 400, box.y + 300);
        await solid.mouse.wheel(0, -100);
        await settled();
        angle.zoom = 1.25;
        await compareLab('a notch of the wheel up');
        await solid.keyboard.press('h');
        await settled();
        angle.shade = true;
        await compareLab('key H');
        // Their buttons, each a frame as its key's: + and - zoom a step each way, H takes the
        // shading off again, 0 leaves no solid; the buttons of the view's state pressed.
        for (const [key, change] of [['+', { zoom: 1.5625 }], ['-', { zoom: 1.25 }],
                                     ['h', { shade: false }], ['0', { model: 'none' }]]) {
            const before = await page_puts(solid);
            await solid.click(`button[data-key="${key}"]`);
            await settled();
            Object.assign(angle, change);
            check((await page_puts(solid)) === before + 1, `the button ${key} draws one frame`);
            await compareLab(`the button ${key}`);
            const pressed = await solid.evaluate(() => Array.from(
                document.querySelectorAll('button[data-key][aria-pressed="true"]'), b => b.dataset.key));
            const expected = [String(angle.model === 'none' ? 0 : angle.model), 's', 'l',
                              ...(angle.shade ? ['h'] : [])];
            check(pressed.sort().join() === expected.sort().join(),
                  `after the button ${key} the buttons of the view are pressed`, pressed.join());
        }
        // V's button and key: the next spaces; the peak's field: the white of a relative
        // solid there; the mesh downloaded in the view's space.
        await solid.click('button[data-key="4"]');
        await settled();
        angle.model = 4;
        await solid.click('button[data-key="v"]');
        await settled();
        angle.space = 'ictcp';
        await compareLab('the button V');
        const inItp = await statusLine(solid);
        check(inItp.startsWith('Rec. 2020 in ICtCp, surface'), 'the status line names the space', inItp);
        await solid.fill('#peak', '100');
        await solid.dispatchEvent('#peak', 'change');
        await settled();
        angle.peak = 100;
        await compareLab('the white at 100 cd/m2');
        await solid.focus('#view'); // the keys go to the picture, not to the field
        await solid.keyboard.press('v');
        await settled();
        angle.space = 'jzazbz';
        await compareLab('key V');
        const meshFile = path.join(args.out, 'lab-mesh-jzazbz.ply');
        await solid.selectOption('#mesh-space', 'lab');
        const meshBytes = await downloaded(solid, '#save-ply');
        execFileSync(args.render, ['--model', '4', '--mesh', meshFile, '--mesh-space', 'jzazbz',
                                   '--peak', '100']);
        check(meshBytes.equals(readFileSync(meshFile)),
              'the solid downloaded in Jzazbz is gamutxy-render --mesh-space jzazbz\'s, byte for byte');
        const summary = await solid.evaluate(() => document.getElementById('summary').textContent);
        check(solidErrors.length === 0, 'no script error in the CIELAB view', solidErrors.join('; '));
        console.log(`timing: CIELAB view frames: ${(await solid.evaluate(() => gamutxy.keyToPicture.map(t => `${t.key} ${t.drawMs.toFixed(1)} ms`))).join(', ')}`);
        void summary;
    }

    // ---- pictures of colour volume, drawn by the worker ----
    // The rings and the section as gamutxy-render draws them, and its SVG; key R goes back.
    if (args.corrupt === undefined) {
        const { page: volume, errors: volumeErrors } = await openPage(args.site);
        await volume.waitForFunction(() => gamutxy.ready);
        async function figure(control, options, what) {
            const count = await volume.evaluate(() => gamutxy.figures.length);
            await volume.click(control);
            await volume.waitForFunction(n => gamutxy.figures.length > n && !gamutxy.busy, count,
                                         { timeout: 60000 });
            const shown = await volume.evaluate(() => gamutxy.figures[gamutxy.figures.length - 1]);
            check(shown.error === null, `${what}: drawn`, JSON.stringify(shown));
            const file = path.join(args.out, `figure-${++extra}`);
            execFileSync(args.render, [...options, '-o', file + '.png']);
            execFileSync(args.render, [...options, '-o', file + '.svg']);
            const png = readPng(file + '.png');
            await compare(volume, null, what, { name: `gamutxy-render ${options.join(' ')}`, rgb: png.rgb,
                                                hash: sha256(png.rgb) });
            const svg = await volume.evaluate(() => gamutxy.svg);
            check(svg === readFileSync(file + '.svg', 'utf8'), `${what}: the SVG is gamutxy-render's`);
            console.log(`timing: ${options.join(' ')}: ${shown.ms.toFixed(1)} ms`);
        }
        await volume.selectOption('#rings-gamut', 'srgb');
        await volume.selectOption('#rings-reference', 'rec2020');
        await figure('#show-rings', ['--rings', 'srgb,rec2020'], 'the rings of sRGB against Rec. 2020');
        const named = await statusLine(volume);
        check(named.startsWith('The gamut rings of srgb against rec2020: '),
              'the status line names the picture of colour volume', named);
        await volume.check('#intersection');
        await figure('#show-rings', ['--rings', 'srgb,rec2020', '--intersection'], 'with their intersection');
        await volume.fill('#slice-lightness', '50');
        await figure('#show-slice', ['--slice', '50'], 'the section at L* 50');
        await volume.keyboard.press('r');
        await compare(volume, { model: 5, plane: 0, surface: 0 }, 'key R: back to the diagram');
        check(volumeErrors.length === 0, 'no script error with the pictures', volumeErrors.join('; '));
    }

    // ---- the user's own gamuts ----
    // Primaries typed, files chosen (a CMYK LUT profile, measurements whose patches hold
    // the RGB cube's surface, reflectance spectra), a solid chosen and a refused file: each
    // picture gamutxy-render's with the same options, given the files by the same names,
    // each table gamutxy-report's.
    if (args.corrupt === undefined) { // the run that must fail needs only its one failure
        const inputs = path.join(args.out, 'inputs');
        mkdirSync(inputs, { recursive: true });
        const corpus = path.join(path.dirname(new URL(import.meta.url).pathname), '../../fuzz/corpus');
        const chosen = ['profile/cmyk-lut.icc', 'measurements/surface3.txt', 'spectra/reflectance.csv',
                        'profile/truncated.icc'];
        for (const file of chosen) cpSync(path.join(corpus, file), path.join(inputs, path.basename(file)));
        const fogra = '/usr/share/color/icc/FOGRA39L.ti3'; // Debian's icc-profiles-free, when installed
        const real = (() => { try { cpSync(fogra, path.join(inputs, 'FOGRA39L.ti3')); return true; } catch { return false; } })();

        const { page: user, errors: userErrors } = await openPage(args.site);
        const shown = { model: 5, plane: 0, surface: 0 };
        const space = 'mine=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329';
        const inRun = (program, options) =>
            execFileSync(program, options, { cwd: inputs, encoding: 'utf8' });
        async function compareUser(options, what) {
            const file = path.join(args.out, `user-${++extra}.png`);
            const full = [...options, '--model', String(shown.model),
                          '--diagram', ['xy', 'triangle', 'uv'][shown.plane],
                          shown.surface ? '--surface' : '--wireframe', '-o', file];
            inRun(args.render, full);
            const png = readPng(file);
            await compare(user, shown, what, { name: `gamutxy-render ${full.slice(0, -2).join(' ')}`,
                                               rgb: png.rgb, hash: sha256(png.rgb) });
        }
        async function userTable(options, what) {
            const table = await user.evaluate(() => document.getElementById('coverage').textContent);
            const expected = inRun(args.report, options);
            check(table === expected, `${what}: the coverage table is gamutxy-report's`,
                  table.split('\n').find((line, i) => line !== expected.split('\n')[i]));
        }
        // Waits for `count` changes of the user's data in all, and returns the last.
        async function changes(count) {
            await user.waitForFunction(n => gamutxy.inputs.length >= n && !gamutxy.busy &&
                                            (!gamutxy.inputs[n - 1].ok || gamutxy.inputs[n - 1].tableMs !== null),
                                       count, { timeout: 60000 });
            return user.evaluate(() => gamutxy.inputs[gamutxy.inputs.length - 1]);
        }

        await user.fill('#space', space);
        await user.click('#add-space');
        let last = await changes(1);
        check(last.ok, 'primaries typed are read', JSON.stringify(last));
        await compareUser(['--space', space], 'primaries');
        await userTable(['--space', space], 'primaries');

        await user.setInputFiles('#files', ['cmyk-lut.icc', 'surface3.txt', 'reflectance.csv']
            .map(name => path.join(inputs, name)));
        last = await changes(4);
        check(last.ok, 'a profile, measurements and spectra chosen are read', JSON.stringify(last));
        const options = ['--space', space, '--profile', 'cmyk-lut.icc', '--measurements', 'surface3.txt',
                         '--spectra', 'reflectance.csv'];
        await compareUser(options, 'profile, measurements and spectra');
        await userTable(options.slice(0, 6), 'profile and measurements');
        const summaryShown = await user.evaluate(() => document.getElementById('summary').textContent);
        check(summaryShown.includes("[U]: u'v'\n"), 'the key summary is an extended run\'s', summaryShown);
        const fits = await user.evaluate(() => {
            const box = document.getElementById('summary');
            return { scroll: box.scrollWidth, client: box.clientWidth };
        });
        check(fits.scroll <= fits.client, 'the key summary\'s lines stay in its box', JSON.stringify(fits));

        // The spectra's table, as text and CSV.
        const spectraShown = await user.evaluate(() => document.getElementById('spectra-table').textContent);
        const spectraExpected = inRun(args.report, options);
        check(spectraShown === spectraExpected, 'the spectra\'s table is gamutxy-report --spectra\'s',
              spectraShown.split('\n').find((line, i) => line !== spectraExpected.split('\n')[i]));
        const spectraCsv = (await downloaded(user, '#spectra-csv')).toString('latin1');
        const spectraCsvExpected = execFileSync(args.report, [...options, '--csv'],
                                                { cwd: inputs, encoding: 'latin1' });
        check(spectraCsv === spectraCsvExpected,
              'the spectra\'s table downloaded as CSV is gamutxy-report\'s, L*a*b* to the last bit',
              spectraCsv.split('\n').find((line, i) => line !== spectraCsvExpected.split('\n')[i]));

        // The volume table of the user's gamuts, against a built-in space and one of theirs.
        {
            await user.fill('#references', 'rec2020,mine');
            await user.click('#show-volumes');
            await user.waitForFunction(() => gamutxy.volumeTables.length > 0, null, { timeout: 120000 });
            const shown = await user.evaluate(() => ({ ...gamutxy.volumeTables[0],
                text: document.getElementById('volume-table').textContent }));
            const expected = inRun(args.report, ['--volumes', '--reference', 'rec2020,mine',
                                                  ...options.slice(0, 6)]);
            check(shown.error === null && shown.text === expected,
                  'the volume table of the user\'s gamuts is gamutxy-report --volumes\'s',
                  shown.error ?? shown.text.split('\n').find((line, i) => line !== expected.split('\n')[i]));
            console.log(`timing: the volume table of the user's gamuts: ${shown.ms.toFixed(1)} ms`);
        }

        await user.evaluate(() => {
            const select = document.getElementById('solid');
            select.value = 'surface3';
            select.dispatchEvent(new Event('change', { bubbles: true }));
        });
        last = await changes(5);
        shown.model = 6;
        await compareUser([...options, '--solid', 'surface3'], 'the measurements\' solid as model 6');
        {
            await user.selectOption('#mesh-space', 'xyz');
            const bytes = await downloaded(user, '#save-ply');
            const file = path.join(args.out, 'user-solid.ply');
            inRun(args.render, [...options, '--solid', 'surface3', '--model', '6', '--mesh', file,
                                '--mesh-space', 'xyz']);
            check(bytes.equals(readFileSync(file)), 'the user\'s solid downloaded as PLY is gamutxy-render --mesh\'s',
                  `${bytes.length} bytes`);
        }
        await user.keyboard.press('S');
        await user.waitForFunction(() => !gamutxy.busy);
        shown.surface = 1;
        await compareUser([...options, '--solid', 'surface3'], 'model 6, after key S');

        // A refused file: the programs' line, and the picture as it was.
        const puts = await page_puts(user);
        await user.setInputFiles('#files', path.join(inputs, 'truncated.icc'));
        last = await changes(6);
        let expectedError = '';
        try {
            inRun(args.render, [...options, '--profile', 'truncated.icc', '-o', path.join(args.out, 'no.png')]);
        } catch (error) {
            expectedError = error.stderr.trim().replace(/^gamutxy-render: /, '');
        }
        check(!last.ok && last.error === expectedError && expectedError !== '',
              'a truncated profile is refused with gamutxy-render\'s message', JSON.stringify([last.error, expectedError]));
        check((await page_puts(user)) === puts, 'a refused file draws nothing');
        const status = await user.evaluate(() => document.getElementById('input-status').textContent);
        check(status === expectedError, 'the page shows the message', status);

        // The spectra's colours under another illuminant.
        await user.evaluate(() => {
            const select = document.getElementById('illuminant');
            select.value = 'A';
            select.dispatchEvent(new Event('change', { bubbles: true }));
        });
        await user.waitForFunction(() => gamutxy.selections.length > 0 && !gamutxy.busy, null,
                                   { timeout: 60000 });
        await compareUser(['--illuminant', 'A', ...options, '--solid', 'surface3'],
                          'the user\'s data under illuminant A');

        if (real) {
            await user.setInputFiles('#files', path.join(inputs, 'FOGRA39L.ti3'));
            last = await changes(7);
            check(last.ok, 'a press data set (FOGRA39L.ti3) is read', JSON.stringify(last));
            await compareUser(['--illuminant', 'A', ...options, '--measurements', 'FOGRA39L.ti3',
                               '--solid', 'surface3'], 'FOGRA39L\'s patches');
        } else {
            console.log(`skip  ${fogra} is not installed`);
        }
        check(userErrors.length === 0, 'no script error on the page with the user\'s data', userErrors.join('; '));
        const times = await user.evaluate(() => gamutxy.inputs);
        for (const t of times)
            console.log(`timing: ${t.what}: ${t.ok ? 'read' : 'refused'} in ${t.ms.toFixed(1)} ms` +
                        (t.tableMs !== null ? `, the table in ${t.tableMs.toFixed(1)} ms` : ''));
    }

    // ---- timings ----
    const timings = await page.evaluate(() => ({ first: gamutxy.firstPicture, keys: gamutxy.keyToPicture }));
    console.log(`timing: page load to the first complete picture ${timings.first.toFixed(1)} ms`);
    for (const t of timings.keys)
        console.log(`timing: key ${t.key}: ${t.ms.toFixed(1)} ms to the painted picture, drawn in ${t.drawMs.toFixed(1)} ms`);

    // ---- a page whose module does not load ----
    for (const missing of ['gamutxy.wasm', 'gamutxy.js']) {
        const broken = path.join(args.out, 'broken-site');
        rmSync(broken, { recursive: true, force: true });
        cpSync(args.site, broken, { recursive: true });
        rmSync(path.join(broken, missing));
        const { page: brokenPage } = await openPage(broken);
        const shown = await brokenPage.evaluate(() => ({
            failed: gamutxy.failed,
            status: document.getElementById('status').textContent,
            visible: document.getElementById('status').checkVisibility(),
        }));
        check(shown.failed !== null && shown.visible && shown.status.startsWith('The viewer could not be loaded'),
              `without ${missing} the page says that the viewer could not be loaded`, JSON.stringify(shown));
    }
} catch (error) {
    check(false, 'the test runs to its end', error.message);
} finally {
    await browser.close();
    for (const server of servers) server.close();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
