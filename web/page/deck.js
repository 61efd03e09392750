// The input deck of the page's forms: the five ratios and the eight settings as the program
// describes them (`--describe` of the engine, bundled by web/build.sh), written as a deck and
// kept in the page's address.
import DESCRIPTION from "vantrel-description";

/** The eight settings: letter, name, kind, default, min, max, outside, meaning. */
export const SETTINGS = DESCRIPTION.settings;
/** The five ratios of an input set, in the reader's order, with their bounds and meanings. */
export const RATIOS = DESCRIPTION.ratios;
/** The four results of a set: name, label, meaning. */
export const RESULTS = DESCRIPTION.results.filter((r) => r.group === "result");
export const INTEGER_MIN = DESCRIPTION.integer_min;
export const INTEGER_MAX = DESCRIPTION.integer_max;

/** The README's example set. */
export const EXAMPLE_SET = { L_h: "10", B_h: "1", L1_L: "0.5", b_h: "1", h1_h: "0.5" };

/** The settings' defaults as field texts: {letter: text}. */
export const DEFAULTS = Object.fromEntries(SETTINGS.map((s) => [s.letter, String(s.default)]));

const LABELS = Object.fromEntries([...RATIOS, ...DESCRIPTION.derived, ...DESCRIPTION.results]
  .map((r) => [r.name, r.label]));

/** The label of a ratio or result by its name: L_h is L/h. */
export const label = (name) => LABELS[name];

/** A number of the description as the page writes it: 1e20, 0.0001, −100. */
function numberText(value) {
  const text = Math.abs(value) >= 1e6 ? value.toExponential().replace("e+", "e") : String(value);
  return text.replace(/^-/, "−");
}

/** A ratio's bounds: "0 < L1/L < 1", and b/h's "0 < b/h ≤ L/h − L1/h". */
export function ratioBounds(ratio) {
  const top = ratio.max_expression === null ? numberText(ratio.max)
    : ratio.max_expression.replace(/\w+/g, label).replaceAll(" - ", " − ");
  return `${numberText(ratio.min)} ${ratio.min_included ? "≤" : "<"} ${ratio.label} ` +
    `${ratio.max_included ? "≤" : "<"} ${top}`;
}

/** The values a setting keeps as read: "1e-14 to 0.5", T's "−32767 to 32767". */
export function settingRange(setting) {
  const clamped = setting.outside === "clamp";
  return `${numberText(clamped ? setting.min : INTEGER_MIN)} to ` +
    numberText(clamped ? setting.max : INTEGER_MAX);
}

/** A setting's label: "A: accuracy". */
export const settingLabel = (setting) => `${setting.letter}: ${setting.name.replaceAll("_", " ")}`;

/** The setting lines of values, one per setting, in the description's order. */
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
