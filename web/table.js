// The page's worker: a second instance of the viewer's module (gamutxy.js) that reads the
// user's files, makes the tables and draws the pictures of colour volume, so that the
// page's own instance goes on taking keys while they are read and computed.
//
// It keeps the user's inputs: each file is read once, when it is added, and what was made
// of it is kept (again only for another reading of it: the spectra under another
// selection or with other options, the patches held to a solid for the volume table).
//
// Messages, each with a type and a request number, answered with the same two:
//   add      { kind, name, bytes, size, illuminant, observer, percent, emission }: kind 0
//            primaries (the value as name), 1 profile, 2 measurements, 3 spectra; a file
//            larger than the programs read comes with size alone. The answer { ok, error,
//            packed }: the programs' message, or the read packed for the page's instance.
//   spectra  { illuminant, observer, percent, emission }: every spectra file read so;
//            { ok, error, packed }.
//   clear    forgets the inputs; { ok }.
//   table    { illuminant, observer, percent, emission }: { texts, error }, the coverage
//            table as text and CSV, then the spectra's table as text and CSV (empty
//            without spectra), as gamutxy-report prints them for the same options.
//   volumes  { references }: { text, csv, error }, gamutxy-report --volumes's table.
//   figure   { options }, the picture's options one argument a line: { error, rgb, svg },
//            the 800 x 600 picture (R, G, B a pixel, rows top first) and SVG text that
//            gamutxy-render writes for the same options, or the programs' message.
// The user's inputs' messages (add, spectra, clear) are answered in order, and before any
// table or picture still waiting: the page asks for those again after each change. A table,
// volume table or figure that a later request of its type has replaced is skipped
// (answered with skipped: true).
'use strict';

importScripts('gamutxy.js');

const ready = createGamutxy({ print: () => {}, printErr: () => {} });

// The module's function with bytes copied into its memory for the call.
function withBytes(module, bytes, call) {
    const address = module._malloc(Math.max(bytes.length, 1));
    if (!address) return 0;
    module.HEAPU8.set(bytes, address);
    try {
        return call(address);
    } finally {
        module._free(address);
    }
}

// The bytes the module's last call left (web_bytes), copied out.
const madeBytes = module => {
    const address = module._web_bytes();
    return module.HEAPU8.slice(address, address + module._web_bytes_size());
};
const failure = module => ({ ok: false, error: module.UTF8ToString(module._web_input_error()) });

const handlers = {
    add(module, m) {
        const bytes = m.bytes ?? new Uint8Array(0);
        const ok = withBytes(module, bytes, address => module.ccall('web_worker_add', 'number',
            ['number', 'string', 'number', 'number', 'string', 'number', 'number', 'number'],
            [m.kind, m.name, address, m.size ?? bytes.length, m.illuminant, m.observer,
             m.percent, m.emission]));
        return ok ? { ok: true, packed: madeBytes(module) } : failure(module);
    },
    spectra(module, m) {
        const ok = module.ccall('web_worker_spectra', 'number',
            ['string', 'number', 'number', 'number'], [m.illuminant, m.observer, m.percent, m.emission]);
        return ok ? { ok: true, packed: madeBytes(module) } : failure(module);
    },
    clear(module) {
        module._web_worker_clear();
        return { ok: true };
    },
    table(module, m) {
        if (!module.ccall('web_tables', 'number', ['string', 'number', 'number', 'number'],
                          [m.illuminant, m.observer, m.percent, m.emission]))
            return { texts: null, error: failure(module).error };
        return { texts: [0, 1, 2, 3].map(i => module.UTF8ToString(module._web_table_text(i))) };
    },
    volumes(module, m) {
        if (!module.ccall('web_volumes', 'number', ['string'], [m.references]))
            return { error: failure(module).error };
        return { text: module.UTF8ToString(module._web_table_text(4)),
                 csv: module.UTF8ToString(module._web_table_text(5)) };
    },
    figure(module, m) {
        if (!module.ccall('web_figure', 'number', ['string'], [m.options.join('\n')]))
            return { error: failure(module).error };
        const size = module._web_width() * module._web_height() * 3;
        const address = module._web_picture();
        const rgb = module.HEAPU8.slice(address, address + size);
        return { rgb, svg: module.UTF8ToString(module._web_figure_svg()) };
    },
};
const replaceable = new Set(['table', 'volumes', 'figure']);

const inputs = [], others = []; // the messages waiting, in the order they came
const latest = {};
let working = false;
async function work() {
    if (working) return;
    working = true;
    const module = await ready;
    while (inputs.length > 0 || others.length > 0) {
        const message = inputs.length > 0 ? inputs.shift() : others.shift();
        const skipped = replaceable.has(message.type) && message.request !== latest[message.type];
        const answer = skipped ? { skipped } : handlers[message.type](module, message);
        const moved = [answer.rgb?.buffer, answer.packed?.buffer].filter(Boolean);
        postMessage({ type: message.type, request: message.request, ...answer }, moved);
        // Let the messages that came meanwhile in before the next one is chosen.
        await new Promise(resolve => setTimeout(resolve, 0));
    }
    working = false;
}
onmessage = event => {
    const message = event.data;
    latest[message.type] = message.request;
    (replaceable.has(message.type) ? others : inputs).push(message);
    work();
};
