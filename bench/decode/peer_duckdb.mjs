// Reads a result table answer with DuckDB's CSV reader on one thread into a table, on the same bytes
// as our decoder:
//   node peer_duckdb.mjs NODE_MODULES FILE RUNS
// NODE_MODULES is the folder the DuckDB package was installed into. The header line (name,TYPE,size)
// is skipped and the column types are given. Prints the best run as "RESULT duckdb_mbps=...".
import { readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const [modules, path, runsText] = process.argv.slice(2);
const duckdb = createRequire(import.meta.url).resolve('@duckdb/node-api', { paths: [modules] });
const { DuckDBInstance } = await import(pathToFileURL(duckdb).href);
const runs = Number(runsText);
const types = { INTEGER: 'INTEGER', SMALLINT: 'SMALLINT', FLOAT: 'DOUBLE', DATE: 'DATE', STRING: 'VARCHAR' };

const text = readFileSync(path);
const header = text.subarray(0, text.indexOf(10)).toString('utf8').replace(/\r$/, '');
const columns = header.split('|').map((description) => {
  const [name, typeName = ''] = description.split(',');
  return `'${name}': '${types[(typeName || 'STRING').toUpperCase()] ?? 'VARCHAR'}'`;
});
const quoted = path.replaceAll("'", "''");
const sql = `CREATE OR REPLACE TABLE answer AS SELECT * FROM read_csv('${quoted}', delim='|', header=false,
  skip=1, columns={${columns.join(', ')}}, dateformat='%d/%m/%Y', quote='', escape='', auto_detect=false)`;

const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await instance.connect();
await connection.run('SET threads=1');
let best = Infinity;
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  await connection.run(sql);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
const rows = (await connection.runAndReadAll('SELECT count(*) FROM answer')).getRows()[0][0];
console.log(`RESULT duckdb_mbps=${(statSync(path).size / best / 1e6).toFixed(1)} rows=${rows}`);
