// The program's tables read back (--tables): NAME.csv, a row per set, and NAME.surfaces.csv, the
// free-surface tables in long form. Their columns are those --describe lists.

/** The records of comma-separated text: cells in double quotes may hold commas and quotes. */
export function csvRecords(text) {
  const records = [];
  const cell = /("(?:[^"]|"")*"|[^,\n]*)(,|\n|$)/g;
  let record = [];
  let match;
  while (cell.lastIndex < text.length && (match = cell.exec(text)) !== null) {
    const value = match[1];
    record.push(value.startsWith('"') ? value.slice(1, -1).replaceAll('""', '"') : value);
    if (match[2] !== ",") {
      records.push(record);
      record = [];
    }
  }
  return records;
}

/**
 * The rows of a table as objects of its header's names: [{column: text}]. Given the texts of the
 * parts of a split in range order, the rows of them all: the header is in the first part's.
 */
export function readTable(text) {
  return tableRows([text].flat().map(csvRecords));
}

/** readTable of the parts' records (csvRecords), read one part at a time as each was written. */
export function tableRows(parts) {
  const [header, ...rows] = parts.flat();
  return header ? recordRows(header, rows) : [];
}

/** Records (csvRecords) as objects of the header's names: [{column: text}]. */
export function recordRows(header, records) {
  return records.map((cells) => Object.fromEntries(header.map((name, i) => [name, cells[i] ?? ""])));
}

/** The free-surface tables by set: Map(set → {profile, no_drain}), points [x, y, x text, y text]. */
export function readSurfaces(text) {
  const surfaces = new Map();
  for (const { set, table, x_L: x, one_minus_y_h: y } of readTable(text)) {
    if (!surfaces.has(set)) surfaces.set(set, { profile: [], no_drain: [] });
    const rows = surfaces.get(set)[table];
    if (rows) rows.push([Number(x), Number(y), x, y]);
  }
  return surfaces;
}
