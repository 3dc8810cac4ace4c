// gamutxy in a web page: loads the viewer's module (gamutxy.js and gamutxy.wasm, built
// from web/main.cpp), puts every picture it draws on the canvas unchanged, one canvas
// pixel for each of its pixels, and hands it the keys typed on the page or its buttons.
//
// A key goes to the module at once, as the window's keyboard callback gets it; the frame
// it asks for is drawn on the next turn of the browser's event loop, as GLUT draws it when
// no event is pending, so keys typed faster than frames are drawn share one frame.
//
// What happened is kept in window.gamutxy, which the tests read:
//   ready         the first complete picture is on the canvas and keys are taken
//   busy          a frame is due, or drawn but not yet painted
//   failed        the message shown when the module could not be loaded, or null
//   firstPicture  ms from the start of navigation to the paint of the first complete picture
//   keyToPicture  for each frame a key asked for: { key, ms: from the keydown to the paint
//                 after the canvas update, drawMs: the module's drawing alone }
//   tables        for each coverage table shown, the ms its computation took
//   selections    for each change of illuminant or observer: { illuminant, observer, ms:
//                 from the change to the paint of the new picture, tableMs: the coverage
//                 table's computation }
//   inputs        for each change of the user's data: { what, ok, error (the programs'
//                 one line, or null), ms: its reading and the picture, tableMs }
//   figures       for each picture of colour volume asked for: { options, error, ms }
//   figure        the options of the picture of colour volume on the canvas, or null
//   svg           its SVG text
//
// The user's own gamuts: primaries typed, files chosen or dropped (read here, never
// uploaded) are handed to the module as gamutxy-render's --space, --profile,
// --measurements and --spectra; the picture and the coverage table follow.
//
// A change of illuminant or observer starts the viewer again as a run started with
// --illuminant and --observer (the loci computed again behind the waiting picture) at
// the model, drawing mode and diagram shown. Such a run has key U for the u'v' diagram,
// as the window has in a run started with an option; U's button also asks for it in the
// default run, which then becomes one started with --diagram uv.
'use strict';

(() => {
    const canvas = document.getElementById('view');
    const context = canvas.getContext('2d', { alpha: false });
    const status = document.getElementById('status');
    const summary = document.getElementById('summary');
    const coverage = document.getElementById('coverage');
    const illuminant = document.getElementById('illuminant');
    const observer = document.getElementById('observer');
    const buttons = Array.from(document.querySelectorAll('button[data-key]'));
    const spaceField = document.getElementById('space');
    const addSpace = document.getElementById('add-space');
    const files = document.getElementById('files');
    const kind = document.getElementById('kind');
    const percent = document.getElementById('percent');
    const emission = document.getElementById('emission');
    const solid = document.getElementById('solid');
    const clear = document.getElementById('clear');
    const inputStatus = document.getElementById('input-status');
    const inputList = document.getElementById('inputs');
    const ringsGamut = document.getElementById('rings-gamut');
    const ringsReference = document.getElementById('rings-reference');
    const intersection = document.getElementById('intersection');
    const showRings = document.getElementById('show-rings');
    const sliceLightness = document.getElementById('slice-lightness');
    const showSlice = document.getElementById('show-slice');
    const svgLink = document.getElementById('svg-link');
    const figureStatus = document.getElementById('figure-status');
    const controls = [...buttons, illuminant, observer, spaceField, addSpace, files, kind, percent,
                      emission, solid, clear, ringsGamut, ringsReference, intersection, showRings,
                      sliceLightness, showSlice];
    const keys = new Set(buttons.flatMap(b => [b.dataset.key, b.dataset.key.toUpperCase()]));

    const state = (window.gamutxy = {
        ready: false,
        busy: false,
        failed: null,
        firstPicture: null,
        keyToPicture: [],
        selections: [],
        tables: [],
        inputs: [],
        figures: [],
        figure: null,
        svg: null,
    });

    let module = null;
    let picture = null; // the canvas's ImageData, alpha opaque
    let firstKey = null; // the first key since the last frame, and when it came
    let turnDue = false;
    let paintsDue = 0;

    function fail(message) {
        state.failed = String(message);
        status.textContent = 'The viewer could not be loaded: ' + state.failed;
        status.className = 'error';
        for (const c of controls) c.disabled = true;
    }

    // The module's picture at that address onto the canvas.
    function present(address) {
        showRgb(module.HEAPU8.subarray(address, address + picture.width * picture.height * 3));
    }
    // A picture (rows top first, R, G, B) onto the canvas, byte for byte.
    function showRgb(rgb) {
        const rgba = picture.data;
        for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) {
            rgba[i] = rgb[j];
            rgba[i + 1] = rgb[j + 1];
            rgba[i + 2] = rgb[j + 2];
        }
        context.putImageData(picture, 0, 0);
    }

    // The buttons of the selected model, drawing mode and diagram shown pressed.
    function showSelection() {
        const view = module._web_view();
        const plane = Math.floor(view / 10) % 10;
        const selected = [String(view % 10), view >= 100 ? 's' : 'w',
                          module._web_lab_view() ? 'l' : 'xzu'[plane]];
        for (const b of buttons) b.setAttribute('aria-pressed', selected.includes(b.dataset.key));
    }

    function press(key, fromButton = false) {
        if (!state.ready || key.length !== 1) return;
        if (state.figure !== null && (key === 'r' || key === 'R')) { // back to the diagram
            state.figure = null;
            present(module._web_picture());
            return;
        }
        const time = performance.now();
        const due = fromButton && (key === 'u' || key === 'l') && !module._web_extended()
            ? module._web_extend_for(key.toUpperCase().charCodeAt(0))
            : module._web_key(key.charCodeAt(0));
        frameDue(due, key, time);
    }

    // After the module took a key or the pointer: a frame on the next turn, if one is due.
    function frameDue(due, key, time) {
        if (!due) return;
        if (firstKey === null) firstKey = { key, time };
        if (!turnDue) {
            turnDue = true;
            state.busy = true;
            setTimeout(turn, 0);
        }
    }

    // While the page waits for keys, the solids of the other views are composed ahead, a
    // slice a task, so that a key waits at most one slice and then only draws.
    let aheadDue = false;
    function composeAhead() {
        aheadDue = false;
        if (!state.ready || turnDue) return; // a frame or a new selection first; it asks again
        if (module._web_compose_ahead()) scheduleAhead();
    }
    function scheduleAhead() {
        if (!aheadDue) {
            aheadDue = true;
            setTimeout(composeAhead, 0);
        }
    }

    function turn() {
        turnDue = false;
        const key = firstKey;
        firstKey = null;
        const start = performance.now();
        if (!module._web_turn()) {
            state.busy = paintsDue > 0;
            scheduleAhead();
            return;
        }
        const drawMs = performance.now() - start;
        present(module._web_picture());
        state.figure = null;
        showSelection();
        paintsDue++;
        requestAnimationFrame(() => {
            const ms = performance.now() - key.time;
            state.keyToPicture.push({ key: key.key, ms, drawMs });
            status.textContent = `Key ${key.key.toUpperCase()}: the picture ${ms.toFixed(0)} ms ` +
                `after the key (drawn in ${drawMs.toFixed(0)} ms).`;
            paintsDue--;
            state.busy = turnDue || paintsDue > 0;
            scheduleAhead();
        });
    }

    // The arrow keys turn the CIELAB view, as the window's special keys (GLUT_KEY_LEFT ..).
    const arrows = { ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103 };
    document.addEventListener('keydown', event => {
        if (event.key in arrows && state.ready && state.figure === null && !event.altKey &&
            !(event.target.closest && event.target.closest('input, select'))) {
            if (module._web_lab_view()) event.preventDefault();
            frameDue(module._web_special(arrows[event.key]), event.key, performance.now());
            return;
        }
        if (event.ctrlKey || event.altKey || event.metaKey || event.key.length !== 1) return;
        if (event.target.closest && event.target.closest('input, select')) return; // typing there
        if (keys.has(event.key)) event.preventDefault();
        press(event.key);
    });
    for (const b of buttons) b.addEventListener('click', () => press(b.dataset.key, true));

    // Dragging on the canvas turns the CIELAB view, as the window's mouse and motion
    // callbacks take it: from where the drag began, the solid following the pointer.
    const at = event => [Math.round(event.offsetX), Math.round(event.offsetY)];
    let dragging = false;
    canvas.addEventListener('pointerdown', event => {
        if (event.button !== 0 || !state.ready || state.figure !== null) return;
        dragging = true;
        canvas.setPointerCapture(event.pointerId);
        frameDue(module._web_mouse(0, ...at(event)), 'drag', performance.now());
    });
    canvas.addEventListener('pointermove', event => {
        if (dragging && state.ready)
            frameDue(module._web_motion(...at(event)), 'drag', performance.now());
    });
    for (const type of ['pointerup', 'pointercancel'])
        canvas.addEventListener(type, event => {
            if (!dragging) return;
            dragging = false;
            if (state.ready) frameDue(module._web_mouse(1, ...at(event)), 'drag', performance.now());
        });

    // The coverage table of the selection and the user's data, made by a second instance of
    // the module in a worker (table.js) while this one goes on taking keys. Only the latest
    // request's table is shown; each shown table's ms, from the request to its arrival,
    // goes to state.tables.
    const selected = { illuminant: 'D65', observer: 2 };
    const userData = { inputs: [], percent: false, emission: false }; // what the page read
    let tableWorker = null;
    let tableRequest = 0, tableStart = 0;
    const tableWaiters = [];
    function tableShown(text) {
        coverage.textContent = text ?? 'The coverage table could not be made.';
        const ms = performance.now() - tableStart;
        state.tables.push(ms);
        for (const resolve of tableWaiters.splice(0)) resolve(ms);
    }
    function showCoverage() {
        tableRequest++;
        tableStart = performance.now();
        coverage.textContent = 'Computing the table...';
        if (tableWorker === null) {
            tableWorker = new Worker('table.js');
            tableWorker.onmessage = event => {
                if (event.data.type === 'figure') figureShown(event.data);
                else if (event.data.request === tableRequest) tableShown(event.data.text); // else a later one comes
            };
            tableWorker.onerror = event => {
                event.preventDefault();
                tableShown(`The coverage table could not be made: ${event.message}`);
            };
        }
        tableWorker.postMessage({ type: 'table', request: tableRequest, ...selected, ...userData });
    }
    // ---- Pictures of colour volume, drawn by the worker ------------------------------

    let figureRequest = 0, figureStart = 0, svgAddress = null;
    let pendingFigure = null; // the options of the latest request
    function askFigure(options) {
        if (tableWorker === null) showCoverage(); // starts the worker
        figureRequest++;
        figureStart = performance.now();
        figureStatus.className = '';
        figureStatus.textContent = 'Drawing the picture...';
        tableWorker.postMessage({ type: 'figure', request: figureRequest, options, ...selected,
                                  ...userData });
        state.busy = true;
        pendingFigure = options;
    }
    function figureShown({ request, error, rgb, svg }) {
        if (request !== figureRequest) return;
        const ms = performance.now() - figureStart;
        const options = pendingFigure;
        pendingFigure = null;
        state.figures.push({ options, error: error ?? null, ms });
        if (error !== undefined) {
            figureStatus.className = 'error';
            figureStatus.textContent = error;
        } else {
            showRgb(rgb);
            state.figure = options;
            state.svg = svg;
            if (svgAddress !== null) URL.revokeObjectURL(svgAddress);
            svgAddress = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
            svgLink.href = svgAddress;
            svgLink.hidden = false;
            figureStatus.textContent = `gamutxy-render ${options.join(' ')}: drawn in ${ms.toFixed(0)} ms.`;
        }
        requestAnimationFrame(() => (state.busy = turnDue || paintsDue > 0));
    }
    showRings.addEventListener('click', () => {
        const reference = ringsReference.value;
        askFigure(['--rings', ringsGamut.value + (reference ? ',' + reference : ''),
                   ...(intersection.checked && reference ? ['--intersection'] : [])]);
    });
    showSlice.addEventListener('click', () => askFigure(['--slice', sliceLightness.value]));

    // The gamuts the pictures can name: the built-in spaces, the optimal solid, Pointer's
    // gamut and the user's gamuts with a solid.
    function listFigureGamuts(userGamuts = []) {
        const choices = [];
        for (let i = 0, entry; (entry = module._web_space(i)); i++) {
            const [key, name] = module.UTF8ToString(entry).split('\t');
            choices.push([key, `${key} (${name})`]);
        }
        choices.push(['optimal', 'optimal (the optimal colour solid under D50)'],
                     ['pointer', 'pointer (Pointer\'s gamut)']);
        // A user's gamut's name is its key, with its description beside it where it differs.
        for (const [key, hasSolid, name] of userGamuts)
            if (hasSolid === '1') choices.push([key, name]);
        for (const [select, first] of [[ringsGamut, 0], [ringsReference, 1]]) {
            const kept = select.value;
            select.length = first;
            for (const [key, label] of choices)
                select.add(new Option(label, key, false, key === kept));
        }
        if (ringsGamut.value === '') ringsGamut.value = 'srgb';
    }

    // The ms of the next table shown.
    const nextTable = () => new Promise(resolve => tableWaiters.push(resolve));

    // The viewer started again for the illuminant and observer of the controls.
    async function select() {
        if (!state.ready || turnDue) { // after the frame a key asked for
            setTimeout(select, 0);
            return;
        }
        const chosen = { illuminant: illuminant.value, observer: Number(observer.value) };
        const time = performance.now();
        state.ready = false;
        state.busy = true;
        for (const c of controls) c.disabled = true;
        status.textContent = 'Computing the loci again...';
        const ok = await module.ccall('web_select', 'number', ['string', 'number'],
                                      [chosen.illuminant, chosen.observer], { async: true });
        if (!ok) {
            fail(`no illuminant ${chosen.illuminant} with observer ${chosen.observer}`);
            return;
        }
        present(module._web_picture());
        showSelection();
        Object.assign(selected, chosen);
        showCoverage();
        await new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const ms = performance.now() - time;
        const entry = { ...chosen, ms, tableMs: null };
        state.selections.push(entry);
        status.textContent = `${chosen.illuminant}, ${chosen.observer} degree observer: the ` +
            `picture ${ms.toFixed(0)} ms after the change.`;
        for (const c of controls) c.disabled = false;
        state.ready = true;
        state.busy = false;
        scheduleAhead();
        entry.tableMs = await nextTable();
    }
    illuminant.addEventListener('change', select);
    observer.addEventListener('change', select);

    // ---- The user's own gamuts ---------------------------------------------------------

    // After a change of the user's data: the picture, the key summary of the run, the list
    // of gamuts with the choice of solid, and the coverage table with their rows.
    function showInputs() {
        present(module._web_picture());
        showSelection();
        summary.textContent = '';
        module._web_key_summary();
        const gamuts = module.UTF8ToString(module._web_user_gamuts()).split('\n').filter(Boolean)
            .map(line => line.split('\t'));
        const chosen = solid.value;
        solid.length = 1;
        for (const [key, hasSolid, name] of gamuts)
            if (hasSolid === '1') solid.add(new Option(name, key, false, key === chosen));
        inputList.textContent = gamuts.map(([, , name]) => name).join('\n');
        listFigureGamuts(gamuts);
    }

    // One change, once no frame or other change is under way: `apply` calls the module and
    // returns whether everything read; the error is the programs' one line.
    // `record` then notes it in userData, which the table's worker is given.
    const pending = [];
    function change(what, apply, record = () => {}) {
        pending.push({ what, apply, record });
        if (pending.length === 1) setTimeout(nextChange, 0);
    }
    function nextChange() {
        if (pending.length === 0) return;
        if (!state.ready || turnDue) {
            setTimeout(nextChange, 10);
            return;
        }
        const { what, apply, record } = pending.shift();
        const time = performance.now();
        const result = apply(); // 1, 0 with the module's message, or the page's own message
        const ok = result === 1 || result === true;
        const error = ok ? null
            : typeof result === 'string' ? result : module.UTF8ToString(module._web_input_error());
        if (ok) {
            record();
            showInputs();
            showCoverage();
        }
        const ms = performance.now() - time;
        const entry = { what, ok, error, ms, tableMs: null };
        state.inputs.push(entry);
        inputStatus.className = ok ? '' : 'error';
        inputStatus.textContent = ok ? `${what}: read, and the picture drawn, in ${ms.toFixed(0)} ms.`
            : error;
        if (pending.length > 0) setTimeout(nextChange, 0);
        scheduleAhead();
        if (ok) nextTable().then(tableMs => (entry.tableMs = tableMs));
    }

    // The module's function with a string and bytes copied into its memory for the call.
    function withBytes(bytes, call) {
        const address = module._malloc(Math.max(bytes.length, 1));
        if (!address) return 0;
        module.HEAPU8.set(bytes, address);
        try {
            return call(address);
        } finally {
            module._free(address);
        }
    }
    function addInput(kindOfInput, name, bytes, size = bytes.length) {
        return withBytes(bytes, address => module.ccall('web_add_input', 'number',
            ['number', 'string', 'number', 'number'], [kindOfInput, name, address, size]));
    }

    const kindByExtension = { icc: 1, icm: 1, ti3: 2, txt: 2, it8: 2, cgats: 2, csv: 3 };
    async function addFile(file) {
        const extension = file.name.includes('.') ? file.name.split('.').pop().toLowerCase() : '';
        const k = kind.value === 'auto' ? kindByExtension[extension] : Number(kind.value);
        if (k === undefined) {
            change(file.name, () => `${file.name}: choose what the file is (read as): its ` +
                'extension is none of .icc, .icm, .ti3, .txt, .it8, .cgats, .csv');
            return;
        }
        // A file too large is refused unread, as the programs refuse it.
        if (file.size > module._web_max_input_bytes()) {
            change(file.name, () => addInput(k, file.name, new Uint8Array(0), file.size));
            return;
        }
        const bytes = new Uint8Array(await file.arrayBuffer());
        change(file.name, () => addInput(k, file.name, bytes),
               () => userData.inputs.push({ kind: k, name: file.name, bytes }));
    }
    function addFiles(list) {
        for (const file of list) addFile(file);
    }

    addSpace.addEventListener('click', () => {
        const value = spaceField.value.trim();
        if (value === '') return;
        change(value, () => module.ccall('web_add_input', 'number',
            ['number', 'string', 'number', 'number'], [0, value, 0, 0]),
               () => userData.inputs.push({ kind: 0, name: value, bytes: null }));
    });
    spaceField.addEventListener('keydown', event => {
        if (event.key === 'Enter') addSpace.click();
    });
    files.addEventListener('change', () => {
        addFiles(Array.from(files.files));
        files.value = '';
    });
    function optionsChanged() {
        const chosen = { percent: percent.checked, emission: emission.checked };
        change('options', () => module.ccall('web_input_options', 'number',
            ['number', 'number', 'string'], [chosen.percent, chosen.emission, solid.value]),
               () => Object.assign(userData, chosen));
    }
    percent.addEventListener('change', optionsChanged);
    emission.addEventListener('change', optionsChanged);
    solid.addEventListener('change', optionsChanged);
    clear.addEventListener('click', () => {
        solid.value = '';
        change('forget', () => module._web_clear_inputs(), () => (userData.inputs = []));
    });
    document.addEventListener('dragover', event => {
        event.preventDefault();
        document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', event => {
        event.preventDefault();
        document.body.classList.remove('dropping');
        if (state.ready || state.firstPicture !== null) addFiles(Array.from(event.dataTransfer.files));
    });

    async function start(instance) {
        module = instance;
        const width = module._web_width(), height = module._web_height();
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            canvas.style.width = width + 'px';
            canvas.style.height = height + 'px';
        }
        picture = context.createImageData(width, height);
        for (let i = 0, name; (name = module._web_illuminant_name(i)); i++)
            illuminant.add(new Option(module.UTF8ToString(name)));
        listFigureGamuts();
        picture.data.fill(255);
        module._web_key_summary();
        status.textContent = '';
        // The start-up frame's flush shows the waiting picture (through present) and
        // waits for its paint; then the loci are computed and the first frame drawn.
        await module.ccall('web_open', null, [], [], { async: true });
        present(module._web_picture());
        showSelection();
        canvas.focus();
        state.ready = true;
        for (const c of controls) c.disabled = false;
        // The table after the first picture's paint, so as not to delay it.
        requestAnimationFrame(() => {
            state.firstPicture = performance.now();
            status.textContent = `The first picture ${state.firstPicture.toFixed(0)} ms ` +
                'after the page was opened.';
            // Not while a new selection computes (it shows its own table when done).
            setTimeout(() => { if (state.ready) showCoverage(); }, 0);
            scheduleAhead();
        });
    }

    if (typeof WebAssembly !== 'object') {
        fail('this browser runs no WebAssembly.');
        return;
    }
    const script = document.createElement('script');
    script.src = 'gamutxy.js';
    script.onerror = () => fail('gamutxy.js did not load.');
    script.onload = () => {
        if (typeof createGamutxy !== 'function') {
            fail('gamutxy.js is not the viewer\'s module.');
            return;
        }
        createGamutxy({
            present,
            printErr: line => (summary.textContent += line + '\n'),
            onAbort: what => fail(what),
        })
            .then(start)
            .catch(error => state.failed === null && fail(error));
    };
    document.head.appendChild(script);
})();
