// Reads a CSV file into typed rows with uDSV, the way a script would.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(process.env.PEERS_DIR + '/package.json');
const { inferSchema, initParser } = require('udsv');
const text = readFileSync(process.argv[2], 'utf8');
const parser = initParser(inferSchema(text));
const rows = parser.typedArrs(text);
console.log(rows.length);
