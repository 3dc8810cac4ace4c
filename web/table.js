// The page's coverage table and pictures of colour volume, made in a worker by a second
// instance of the viewer's module (gamutxy.js), so that the page's own instance goes on
// taking keys while they are computed.
//
// Each message: { type, request, illuminant, observer, inputs: [{ kind, name, bytes }],
// percent, emission } (kind 0: primaries, the value as name; 1 profile; 2 measurements;
// 3 spectra), and for type 'figure' the picture's options, one argument a line.
// The answer to 'table': { type, request, text }, the text gamutxy-report prints for the
// same options, or null when it could not be made. To 'figure': { type, request, error,
// rgb, svg }, the 800 x 600 picture (R, G, B a pixel, rows top first) and SVG text that
// gamutxy-render writes for the same options, or the programs' message. Requests are
// answered in order; one that a later request of its type has replaced is skipped.
'use strict';

importScripts('gamutxy.js');

const ready = createGamutxy({ print: () => {}, printErr: () => {} });

function useInputs(module, message) {
    module._web_table_clear();
    for (const { kind, name, bytes } of message.inputs) {
        const data = bytes ?? new Uint8Array(0);
        const address = module._malloc(Math.max(data.length, 1));
        module.HEAPU8.set(data, address);
        module.ccall('web_table_add', null, ['number', 'string', 'number', 'number'],
                     [kind, name, address, data.length]);
        module._free(address);
    }
}

function table(module, message) {
    useInputs(module, message);
    const address = module.ccall('web_table', 'number', ['string', 'number', 'number', 'number'],
                                 [message.illuminant, message.observer, message.percent,
                                  message.emission]);
    if (!address) return { text: null };
    const text = module.UTF8ToString(address);
    module._free(address);
    return { text };
}

function figure(module, message) {
    useInputs(module, message);
    if (!module.ccall('web_figure', 'number', ['string'], [message.options.join('\n')]))
        return { error: module.UTF8ToString(module._web_input_error()) };
    const size = module._web_width() * module._web_height() * 3;
    const address = module._web_picture();
    const rgb = module.HEAPU8.slice(address, address + size);
    return { rgb, svg: module.UTF8ToString(module._web_figure_svg()) };
}

let queue = Promise.resolve();
const latest = {};
onmessage = event => {
    const message = event.data;
    latest[message.type] = message.request;
    queue = queue.then(async () => {
        const module = await ready;
        if (message.request !== latest[message.type]) return;
        const answer = message.type === 'figure' ? figure(module, message) : table(module, message);
        postMessage({ type: message.type, request: message.request, ...answer },
                    answer.rgb ? [answer.rgb.buffer] : []);
    });
};
