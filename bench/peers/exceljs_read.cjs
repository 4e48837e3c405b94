// Reads the first sheet's values with exceljs' streaming reader.
const { createRequire } = require('node:module');
const ExcelJS = createRequire(process.env.PEERS_DIR + '/package.json')('exceljs');

(async () => {
  const reader = new ExcelJS.stream.xlsx.WorkbookReader(process.argv[2], {
    sharedStrings: 'cache', styles: 'cache', worksheets: 'emit', hyperlinks: 'ignore', entries: 'ignore',
  });
  let cells = 0;
  for await (const sheet of reader) {
    for await (const row of sheet) cells += row.values.length;
    break; // the first sheet only
  }
  console.log(cells);
})();
