// The page's coverage table, made in a worker by a second instance of the viewer's module
// (gamutxy.js), so that the page's own instance goes on taking keys while it is computed.
//
// Each message: { request, illuminant, observer, inputs: [{ kind, name, bytes }], percent,
// emission } (kind 0: primaries, the value as name; 1 profile; 2 measurements; 3 spectra).
// The answer: { request, text }, the text gamutxy-report prints for the same options, or
// null when it could not be made. Requests are answered in order; the page shows the latest.
'use strict';

importScripts('gamutxy.js');

const ready = createGamutxy({ print: () => {}, printErr: () => {} });

function table(module, message) {
    module._web_table_clear();
    for (const { kind, name, bytes } of message.inputs) {
        const data = bytes ?? new Uint8Array(0);
        const address = module._malloc(Math.max(data.length, 1));
        module.HEAPU8.set(data, address);
        module.ccall('web_table_add', null, ['number', 'string', 'number', 'number'],
                     [kind, name, address, data.length]);
        module._free(address);
    }
    const address = module.ccall('web_table', 'number', ['string', 'number', 'number', 'number'],
                                 [message.illuminant, message.observer, message.percent,
                                  message.emission]);
    if (!address) return null;
    const text = module.UTF8ToString(address);
    module._free(address);
    return text;
}

// A request that a later one has replaced by the time its turn comes is not computed.
let queue = Promise.resolve(), latest = 0;
onmessage = event => {
    latest = event.data.request;
    queue = queue.then(async () => {
        const module = await ready;
        if (event.data.request === latest)
            postMessage({ request: event.data.request, text: table(module, event.data) });
    });
};
