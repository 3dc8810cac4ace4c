// Validates glTF binary files with the Khronos glTF validator: each must have no error and
// no warning. Usage: node validate_glb.mjs MODULES_DIR FILE.glb...
// Prints each file's counts of issues; exits 1 when any file has an error or a warning.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';

const [modules, ...files] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'x.js'));
const validator = require('gltf-validator');

let failed = false;
for (const file of files) {
    const bytes = new Uint8Array(await readFile(file));
    const report = await validator.validateBytes(bytes, { maxIssues: 20 });
    const i = report.issues;
    console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ` +
                `${i.numHints} hints`);
    for (const m of i.messages)
        console.log(`  ${m.severity} ${m.code} ${m.pointer ?? ''}: ${m.message}`);
    if (i.numErrors > 0 || i.numWarnings > 0)
        failed = true;
}
process.exit(failed ? 1 : 0);
