// Reading the program's files back: data lines, a set's report and its free-surface tables.

/** The columns of a data line, after the set number. */
export const DATA_COLUMNS = ["L_h", "B_h", "L1_h", "b_h", "h1_h", "qc_kh", "qci_kh", "hf_h", "qd_kh"];

/** The rows of a .dat file: {set, texts: {column: text}, values: {column: number}, failed}. */
export function readData(text) {
  const rows = [];
  for (const line of text.split("\n").slice(1)) {
    if (line.trim() === "") continue;
    const fields = line.trim().split(/\s+/);
    const row = { set: Number(fields[0]), texts: {}, values: {}, failed: line.endsWith("Error...") };
    DATA_COLUMNS.forEach((column, i) => {
      row.texts[column] = fields[i + 1];
      row.values[column] = Number(fields[i + 1]);
    });
    rows.push(row);
  }
  return rows;
}

/** What a set's report says beyond the data line: {passes, caseName, failed}. */
export function readReport(text) {
  const passes = /\nMain Iterations = (\d+)/.exec(text);
  const caseName = text.includes("\nPoint F lies between C & E.") ? "CE"
    : text.includes("\nPoint F lies between G & I.") ? "GI" : "EG";
  return {
    passes: passes ? passes[1] : "",
    caseName,
    failed: text.includes("\nThere was error in this set..."),
  };
}

/** The tables of a .fs file: [{set, profile, comparison}], each a list of [x, y, x text, y text]. */
export function readSurfaces(text) {
  const surfaces = [];
  let current = null;
  let rows = null;
  for (const line of text.split("\n")) {
    const setMatch = /^Set No\. (\d+)$/.exec(line);
    if (setMatch) {
      current = { set: Number(setMatch[1]), profile: [], comparison: [] };
      surfaces.push(current);
      rows = current.profile;
    } else if (line === "Free Surf. W/o Int. drain...") {
      if (current === null || current.comparison.length) {
        current = { set: null, profile: [], comparison: [] };
        surfaces.push(current);
      }
      rows = current.comparison;
    } else if (rows !== null && /^-?[\d.]/.test(line)) {
      const [xText, yText] = line.trim().split(/\s+/);
      rows.push([Number(xText), Number(yText), xText, yText]);
    }
  }
  return surfaces;
}
