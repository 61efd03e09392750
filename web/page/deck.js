// The input deck of the page's forms: the five ratios and the eight settings, checked as the
// program's reader checks them, written as a deck, and kept in the page's address.

/** The five ratios of an input set, in the reader's order, with its bounds. */
export const RATIOS = [
  { name: "L_h", label: "L/h", bounds: "0 < L/h ≤ 1e20", ok: (v) => v > 0 && v <= 1e20 },
  { name: "B_h", label: "B/h", bounds: "0 < B/h ≤ 1e8", ok: (v) => v > 0 && v <= 1e8 },
  { name: "L1_L", label: "L1/L", bounds: "0 < L1/L < 1", ok: (v) => v > 0 && v < 1 },
  {
    name: "b_h", label: "b/h", bounds: "0 < b/h ≤ L/h − L1/h",
    ok: (v, set) => v > 0 && v <= set.L_h - set.L1_L * set.L_h,
  },
  { name: "h1_h", label: "h1/h", bounds: "−100 ≤ h1/h ≤ 100", ok: (v) => v >= -100 && v <= 100 },
];

/** The README's example set. */
export const EXAMPLE_SET = { L_h: "10", B_h: "1", L1_L: "0.5", b_h: "1", h1_h: "0.5" };

/** The eight settings: letter, initial value, kind and the range the reader keeps them in. */
export const SETTINGS = [
  { letter: "A", label: "Accuracy", initial: "0.0001", real: true, low: 1e-14, high: 0.5 },
  { letter: "S", label: "Seepage accuracy", initial: "0.01", real: true, low: 1e-14, high: 0.5 },
  { letter: "I", label: "Max. main iterations", initial: "100", low: 2, high: 10000 },
  { letter: "P", label: "Points", initial: "500", low: 4, high: 30000 },
  { letter: "N", label: "Surface points", initial: "20", low: 2, high: 20000 },
  { letter: "T", label: "Trace (0 off)", initial: "0" },
  { letter: "F", label: "Free surfaces (0 off)", initial: "1" },
  { letter: "W", label: "Comparison case (0 off)", initial: "1" },
];

const REAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
const INTEGER = /^[+-]?(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9]\d*)$/;

/** The value of a real in the reader's notation, or null. */
export function readReal(text) {
  return REAL.test(text.trim()) ? Number(text.trim()) : null;
}

/** The value of an integer in the reader's notation (0x hexadecimal, 0 octal), or null. */
export function readInteger(text) {
  const t = text.trim();
  if (!INTEGER.test(t)) return null;
  const negative = t[0] === "-";
  const digits = t.replace(/^[+-]/, "");
  const value = /^0[xX]/.test(digits) ? parseInt(digits.slice(2), 16)
    : digits.length > 1 && digits[0] === "0" ? parseInt(digits, 8) : parseInt(digits, 10);
  return negative ? -value : value;
}

/** Messages for the bad fields of a setting: {letter: message}; empty when all are good. */
export function checkSettings(values) {
  const errors = {};
  for (const s of SETTINGS) {
    const text = values[s.letter] ?? "";
    const v = s.real ? readReal(text) : readInteger(text);
    if (v === null) {
      errors[s.letter] = s.real ? "not a number" : "not a whole number";
    } else if (!s.real && (v < -32767 || v > 32767)) {
      errors[s.letter] = "−32767 to 32767";
    } else if (s.low !== undefined && (v < s.low || v > s.high)) {
      errors[s.letter] = `${s.low} to ${s.high}`;
    }
  }
  return errors;
}

/** Messages for the bad ratios of a set: {name: message}, the first bad one as the reader. */
export function checkSet(texts) {
  const errors = {};
  const values = {};
  for (const r of RATIOS) {
    const v = readReal(texts[r.name] ?? "");
    if (v === null) {
      errors[r.name] = "not a number";
      continue;
    }
    values[r.name] = v;
    if (r.name === "b_h" && (values.L_h === undefined || values.L1_L === undefined)) continue;
    if (!r.ok(v, values)) errors[r.name] = r.bounds;
  }
  return errors;
}

/** The setting lines of values, one per setting, in the table's order. */
export function settingLines(values) {
  return SETTINGS.map((s) => `[${s.letter} ${values[s.letter].trim()}\n`).join("");
}

/** One input set line of the five ratio texts. */
export function setLine(texts) {
  return `${RATIOS.map((r) => texts[r.name].trim()).join(" ")}\n`;
}

/** The address fragment of a view and its fields. */
export function toFragment(view, fields) {
  return `#${new URLSearchParams({ view, ...fields }).toString()}`;
}

/** {view, fields} of an address fragment. */
export function fromFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  const fields = {};
  for (const [key, value] of params) if (key !== "view") fields[key] = value;
  return { view: params.get("view"), fields };
}
