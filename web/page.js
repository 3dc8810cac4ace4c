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
//                 one line, or null), ms: its reading (in the worker) and the picture,
//                 tableMs }
//   volumeTables  for each volume table asked for: { references, error, ms }
//   figures       for each picture of colour volume asked for: { options, error, ms }
//   figure        the options of the picture of colour volume on the canvas, or null
//   svg           its SVG text
//
// The user's own gamuts: primaries typed, files chosen or dropped (read in this page, never
// uploaded) are handed to the worker (table.js) as gamutxy-render's --space, --profile,
// --measurements and --spectra. It reads each file once, in its own thread, and hands
// this page's module what it made of it; the picture and the tables follow. Keys and drags
// are answered meanwhile.
//
// Downloads: the picture on the canvas as PNG, the solid shown as PLY or glb (as
// gamutxy-render --mesh writes it), and each table as CSV (gamutxy-report --csv's).
//
// A change of illuminant or observer starts the viewer again as a run started with
// --illuminant and --observer (the loci computed again behind the waiting picture) at
// the model, drawing mode and diagram shown. Such a run has key U for the u'v' diagram and
// key 0 for no solid, as the window has in a run started with an option; their buttons
// (and L's) also act in the default run, which then becomes one started with --diagram uv
// or --model none.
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
    const coverageCsv = document.getElementById('coverage-csv');
    const spectraSection = document.getElementById('spectra');
    const spectraTable = document.getElementById('spectra-table');
    const spectraCsv = document.getElementById('spectra-csv');
    const references = document.getElementById('references');
    const showVolumes = document.getElementById('show-volumes');
    const volumeTable = document.getElementById('volume-table');
    const volumeCsv = document.getElementById('volume-csv');
    const volumeStatus = document.getElementById('volume-status');
    const savePng = document.getElementById('save-png');
    const savePly = document.getElementById('save-ply');
    const saveGlb = document.getElementById('save-glb');
    const meshSpace = document.getElementById('mesh-space');
    const peak = document.getElementById('peak');
    const controls = [...buttons, illuminant, observer, spaceField, addSpace, files, kind, percent,
                      emission, solid, clear, ringsGamut, ringsReference, intersection, showRings,
                      sliceLightness, showSlice, references, showVolumes, savePng, savePly, saveGlb,
                      meshSpace, peak];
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
        volumeTables: [],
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

    // What the canvas shows, in words: the model, the diagram and the drawing mode, the
    // CIELAB view, or the picture of colour volume.
    const modelNames = ['sRGB', 'P3-D65', 'Adobe RGB', 'Rec. 2020'];
    const planeNames = ['the xy diagram', 'the X+Y+Z=const triangle', 'the u\'v\' diagram'];
    function pictureName() {
        if (state.figure !== null) {
            const [option, value] = state.figure;
            if (option === '--slice') return `The a*b* section at L* ${value}`;
            const [gamut, reference] = value.split(',');
            return `The gamut rings of ${gamut}` + (reference ? ` against ${reference}` : '') +
                (state.figure.includes('--intersection') ? ', with their intersection' : '');
        }
        const view = module._web_view();
        const m = view % 10;
        const name = m === 0 ? 'No solid' : m <= 4 ? modelNames[m - 1]
            : m === 5 ? `The optimal colour solid (${selected.illuminant}, ${selected.observer} degrees)`
                : `The solid of ${module.UTF8ToString(module._web_solid_name())}`;
        const mode = view >= 100 ? 'surface' : 'wireframe';
        if (module._web_lab_view()) return `${name} in ${spaceNames[module._web_view_space()]}, ${mode}`;
        return `${name} on ${planeNames[Math.floor(view / 10) % 10]}, ${mode}`;
    }
    const spaceNames = ['CIELAB', 'ICtCp', 'Jzazbz', 'CAM16-UCS'];
    const spaceKeys = ['lab', 'ictcp', 'jzazbz', 'cam16ucs'];
    function showStatus(how) {
        status.className = '';
        status.textContent = how ? `${pictureName()}: ${how}` : pictureName();
    }

    // The buttons of the selected model, drawing mode and diagram shown pressed, and H's
    // while the CIELAB view is shaded.
    function showSelection() {
        const view = module._web_view();
        const plane = Math.floor(view / 10) % 10;
        const lab = module._web_lab_view();
        const selected = [String(view % 10), view >= 100 ? 's' : 'w', lab ? 'l' : 'xzu'[plane],
                          ...(lab && module._web_shaded() ? ['h'] : [])];
        for (const b of buttons) b.setAttribute('aria-pressed', selected.includes(b.dataset.key));
    }

    function press(key, fromButton = false) {
        if (!state.ready || key.length !== 1) return;
        if (state.figure !== null && (key === 'r' || key === 'R')) { // back to the diagram
            state.figure = null;
            present(module._web_picture());
            showStatus();
            return;
        }
        const time = performance.now();
        const due = fromButton && 'ul0'.includes(key) && !module._web_extended()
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
            const what = ['drag', 'wheel', 'peak'].includes(key.key) ? `the ${key.key}`
                : `key ${key.key.length === 1 ? key.key.toUpperCase() : key.key}`;
            showStatus(`${ms.toFixed(0)} ms after ${what} (drawn in ${drawMs.toFixed(0)} ms).`);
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

    // The mouse wheel zooms the CIELAB view, as the window's mouse callback takes it (a
    // notch a step of 1.25); elsewhere it scrolls the page as usual.
    canvas.addEventListener('wheel', event => {
        if (!state.ready || state.figure !== null || !module._web_lab_view() || event.deltaY === 0)
            return;
        event.preventDefault();
        frameDue(module._web_wheel(event.deltaY < 0 ? 1 : 0, ...at(event)), 'wheel', performance.now());
    }, { passive: false });

    // ---- The worker: the user's files, the tables and the pictures of colour volume ----

    // A second instance of the module in a worker (table.js), started with the first
    // request. ask() posts a message and resolves to its answer; the tables and pictures,
    // of which only the latest request is shown, are answered through their own functions.
    let worker = null;
    let askNumber = 0;
    const asked = new Map(); // request number -> resolve, for add, spectra and clear
    function post(message, transfer = []) {
        if (worker === null) {
            worker = new Worker('table.js');
            worker.onmessage = event => {
                const answer = event.data;
                if (answer.skipped) return; // a later request of its type is answered
                if (answer.type === 'figure') figureShown(answer);
                else if (answer.type === 'table') {
                    if (answer.request === tableRequest) tableShown(answer);
                } else if (answer.type === 'volumes') volumesShown(answer);
                else {
                    asked.get(answer.request)?.(answer);
                    asked.delete(answer.request);
                }
            };
            worker.onerror = event => {
                event.preventDefault();
                const error = `the worker stopped: ${event.message}`;
                tableShown({ texts: null, error });
                for (const resolve of asked.values()) resolve({ ok: false, error });
                asked.clear();
            };
        }
        worker.postMessage(message, transfer);
    }
    function ask(message, transfer = []) {
        const request = ++askNumber;
        return new Promise(resolve => {
            asked.set(request, resolve);
            post({ ...message, request }, transfer);
        });
    }

    // A file to download: a link clicked, its address given back once the browser has it.
    function download(blob, name) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }
    // A link that downloads text as a CSV file.
    function offerCsv(link, text) {
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
        link.hidden = false;
    }

    // The coverage table (and with spectra chosen, their table) of the selection and the
    // user's data. Only the latest request's tables are shown; each shown table's ms, from
    // the request to its arrival, goes to state.tables.
    const selected = { illuminant: 'D65', observer: 2 };
    const userData = { spectra: 0, percent: false, emission: false }; // what the page has read
    let tableRequest = 0, tableStart = 0;
    const tableWaiters = [];
    function tableShown({ texts, error }) {
        coverage.textContent = texts?.[0] ?? `The coverage table could not be made: ${error}`;
        if (texts) offerCsv(coverageCsv, texts[1]);
        else coverageCsv.hidden = true;
        spectraSection.hidden = !texts?.[2];
        if (texts?.[2]) {
            spectraTable.textContent = texts[2];
            offerCsv(spectraCsv, texts[3]);
        }
        const ms = performance.now() - tableStart;
        state.tables.push(ms);
        for (const resolve of tableWaiters.splice(0)) resolve(ms);
    }
    function showCoverage() {
        tableRequest++;
        tableStart = performance.now();
        coverage.textContent = 'Computing the table...';
        coverageCsv.hidden = true;
        if (!spectraSection.hidden) spectraTable.textContent = 'Computing the table...';
        spectraCsv.hidden = true;
        post({ type: 'table', request: tableRequest, ...selected, percent: userData.percent,
               emission: userData.emission });
    }

    // The volume table, for the references typed (empty: the default ones); asked again
    // after each change of the user's data once it has been shown.
    let volumeRequest = 0, volumeStart = 0, volumeReferences = null;
    function askVolumes() {
        volumeRequest++;
        volumeStart = performance.now();
        volumeReferences = references.value.trim();
        volumeStatus.className = '';
        volumeStatus.textContent = 'Computing the volume table...';
        volumeCsv.hidden = true;
        post({ type: 'volumes', request: volumeRequest, references: volumeReferences });
    }
    function volumesShown({ request, text, csv, error }) {
        if (request !== volumeRequest) return;
        const ms = performance.now() - volumeStart;
        state.volumeTables.push({ references: volumeReferences, error: error ?? null, ms });
        if (error !== undefined) {
            volumeStatus.className = 'error';
            volumeStatus.textContent = error;
            volumeTable.textContent = '';
            return;
        }
        volumeStatus.textContent = `gamutxy-report --volumes` +
            (volumeReferences ? ` --reference ${volumeReferences}` : '') + `: ${ms.toFixed(0)} ms.`;
        volumeTable.textContent = text;
        offerCsv(volumeCsv, csv);
    }
    showVolumes.addEventListener('click', askVolumes);
    references.addEventListener('keydown', event => {
        if (event.key === 'Enter') askVolumes();
    });

    // ---- Pictures of colour volume, drawn by the worker ------------------------------

    let figureRequest = 0, figureStart = 0, svgAddress = null;
    let pendingFigure = null; // the options of the latest request
    function askFigure(options) {
        figureRequest++;
        figureStart = performance.now();
        figureStatus.className = '';
        figureStatus.textContent = 'Drawing the picture...';
        post({ type: 'figure', request: figureRequest, options });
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
            showStatus(`drawn in ${ms.toFixed(0)} ms.`);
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

    // ---- Downloads: the picture, the solid ----------------------------------------------

    savePng.addEventListener('click', async () => {
        const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array((rgba.length / 4) * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        download(await encodePng(canvas.width, canvas.height, rgb), 'gamutxy.png');
    });
    // The solid shown, made by the page's module between frames.
    function saveMesh(glb) {
        serial(async () => {
            await moduleFree();
            const lab = meshSpace.value === 'lab';
            if (!module._web_mesh(glb, lab)) {
                showStatus(module.UTF8ToString(module._web_input_error()));
                status.className = 'error';
                return;
            }
            const address = module._web_bytes();
            const bytes = module.HEAPU8.slice(address, address + module._web_bytes_size());
            download(new Blob([bytes], { type: glb ? 'model/gltf-binary' : 'application/octet-stream' }),
                     `gamutxy-model${module._web_view() % 10}-${lab ? spaceKeys[module._web_view_space()] : 'xyz'}.${glb ? 'glb' : 'ply'}`);
        });
    }
    savePly.addEventListener('click', () => saveMesh(0));
    saveGlb.addEventListener('click', () => saveMesh(1));

    // ---- What changes the page's module besides keys, one at a time ------------------

    // Each task runs once the one before has ended; it may wait for the worker, while the
    // keys go on, and touches the module only after moduleFree (no frame due, no selection
    // under way).
    let tasks = Promise.resolve();
    function serial(task) {
        tasks = tasks.then(task).catch(error => console.error(error));
        return tasks;
    }
    const moduleFree = () => new Promise(resolve => {
        const poll = () => (state.ready && !turnDue ? resolve() : setTimeout(poll, 10));
        poll();
    });

    // The ms of the next table shown.
    const nextTable = () => new Promise(resolve => tableWaiters.push(resolve));

    // The packed reads the worker made, handed to the module's function with their size.
    function withPacked(packed, name, call) {
        const address = module._malloc(Math.max(packed.length, 1));
        if (!address) return `${name}: out of memory`;
        module.HEAPU8.set(packed, address);
        try {
            return call(address, packed.length);
        } finally {
            module._free(address);
        }
    }
    const spectraRead = (answer, what) => !answer.ok ? answer.error
        : withPacked(answer.packed, what, (address, size) =>
            module.ccall('web_page_spectra', 'number', ['number', 'number'], [address, size]));

    // The viewer started again for the illuminant and observer of the controls, with the
    // spectra's colours under them from the worker.
    function select() {
        serial(async () => {
            await moduleFree();
            const chosen = { illuminant: illuminant.value, observer: Number(observer.value) };
            const time = performance.now();
            state.ready = false;
            state.busy = true;
            for (const c of controls) c.disabled = true;
            status.className = '';
            status.textContent = 'Computing the loci again...';
            const spectra = userData.spectra > 0
                ? ask({ type: 'spectra', ...chosen, percent: userData.percent, emission: userData.emission })
                : null;
            const ok = await module.ccall('web_select', 'number', ['string', 'number'],
                                          [chosen.illuminant, chosen.observer], { async: true });
            if (!ok) {
                fail(`no illuminant ${chosen.illuminant} with observer ${chosen.observer}`);
                return;
            }
            if (spectra !== null) {
                const result = spectraRead(await spectra, 'spectra');
                if (result !== 1) {
                    inputStatus.className = 'error';
                    inputStatus.textContent = typeof result === 'string' ? result
                        : module.UTF8ToString(module._web_input_error());
                }
            }
            present(module._web_picture());
            showSelection();
            Object.assign(selected, chosen);
            showCoverage();
            await new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
            const ms = performance.now() - time;
            const entry = { ...chosen, ms, tableMs: null };
            state.selections.push(entry);
            showStatus(`${ms.toFixed(0)} ms after the change.`);
            for (const c of controls) c.disabled = false;
            state.ready = true;
            state.busy = false;
            scheduleAhead();
            nextTable().then(tableMs => (entry.tableMs = tableMs));
        });
    }
    illuminant.addEventListener('change', select);
    // The white of a relative solid in the absolute spaces, as --peak: a frame when one shows.
    peak.addEventListener('change', () => {
        if (!state.ready || !peak.checkValidity()) return;
        frameDue(module._web_set_peak(Number(peak.value)), 'peak', performance.now());
    });
    observer.addEventListener('change', select);

    // ---- The user's own gamuts ---------------------------------------------------------

    // After a change of the user's data: the picture, the key summary of the run, the list
    // of gamuts with the choice of solid, and the tables with their rows.
    function showInputs() {
        present(module._web_picture());
        showSelection();
        showStatus();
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

    // One change, after those before it: `read` (optional) asks the worker and resolves to
    // its answer, while keys go on; `apply` then calls the module with it and returns 1, 0
    // with the module's message, or the page's own message; `record` notes a change that
    // took in userData, which the table requests carry.
    function change(what, apply, read = async () => null, record = () => {}) {
        serial(async () => {
            const time = performance.now();
            const answer = await read();
            await moduleFree();
            const result = apply(answer);
            const ok = result === 1 || result === true;
            const error = ok ? null
                : typeof result === 'string' ? result : module.UTF8ToString(module._web_input_error());
            if (ok) {
                record();
                showInputs();
                showCoverage();
                if (volumeReferences !== null) askVolumes();
            }
            const ms = performance.now() - time;
            const entry = { what, ok, error, ms, tableMs: null };
            state.inputs.push(entry);
            inputStatus.className = ok ? '' : 'error';
            inputStatus.textContent = ok ? `${what}: read, and the picture drawn, in ${ms.toFixed(0)} ms.`
                : error;
            scheduleAhead();
            if (ok) nextTable().then(tableMs => (entry.tableMs = tableMs));
        });
    }

    // An input read by the worker, then added to the page's module.
    function addInput(kindOfInput, name, bytes, size) {
        change(name, answer => !answer.ok ? answer.error
            : withPacked(answer.packed, name, (address, length) => module.ccall('web_page_add',
                'number', ['number', 'string', 'number', 'number'], [kindOfInput, name, address, length])),
        // The bytes move to the worker: this page keeps none of them.
        () => ask({ type: 'add', kind: kindOfInput, name, bytes, size, ...selected,
                    percent: userData.percent, emission: userData.emission },
                  bytes ? [bytes.buffer] : []),
        () => (userData.spectra += kindOfInput === 3 ? 1 : 0));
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
            addInput(k, file.name, null, file.size);
            return;
        }
        addInput(k, file.name, new Uint8Array(await file.arrayBuffer()), file.size);
    }
    function addFiles(list) {
        // In the order chosen, each added once its bytes are in.
        let order = Promise.resolve();
        for (const file of list) order = order.then(() => addFile(file));
    }

    addSpace.addEventListener('click', () => {
        const value = spaceField.value.trim();
        if (value !== '') addInput(0, value, null, 0);
    });
    spaceField.addEventListener('keydown', event => {
        if (event.key === 'Enter') addSpace.click();
    });
    files.addEventListener('change', () => {
        addFiles(Array.from(files.files));
        files.value = '';
    });
    // --percent and --emission: the spectra read again by the worker.
    function spectraOptionsChanged() {
        const chosen = { percent: percent.checked, emission: emission.checked };
        change('options', answer => answer === null ? 1 : spectraRead(answer, 'spectra'),
               async () => userData.spectra > 0
                   ? ask({ type: 'spectra', ...selected, ...chosen }) : null,
               () => Object.assign(userData, chosen));
    }
    percent.addEventListener('change', spectraOptionsChanged);
    emission.addEventListener('change', spectraOptionsChanged);
    solid.addEventListener('change', () => {
        const chosen = solid.value;
        change('options', () => module.ccall('web_page_solid', 'number', ['string'], [chosen]));
    });
    clear.addEventListener('click', () => {
        solid.value = '';
        change('forget', () => module._web_clear_inputs(), () => ask({ type: 'clear' }),
               () => (userData.spectra = 0));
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
            showStatus(`the first picture, ${state.firstPicture.toFixed(0)} ms after the page ` +
                       'was opened.');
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
