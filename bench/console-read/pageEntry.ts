// What page.mjs puts into the program's page: the console file road and the generators.
export { parseConsoleExport } from '../../web/import/readers';
export { readConsoleExportFile } from '../../web/import/consoleFile';
export { generateMa2Patch } from '../../web/import/readers/testingExports';
