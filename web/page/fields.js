// Labelled input fields with a message beside each, for the forms of the views.
import { RATIOS, SETTINGS } from "./deck.js";
import { enableDownloads } from "./download.js";

/** Adds a labelled input named `name` with its message span to `container`; returns the input. */
export function addField(container, name, label, value, title = "") {
  const wrapper = document.createElement("label");
  wrapper.className = "field";
  const caption = document.createElement("span");
  caption.textContent = label;
  const input = document.createElement("input");
  input.name = name;
  input.value = value;
  input.size = 10;
  input.autocomplete = "off";
  input.spellcheck = false;
  if (title) input.title = title;
  const message = document.createElement("span");
  message.className = "field-error";
  message.dataset.errorFor = name;
  wrapper.append(caption, input, message);
  container.append(wrapper);
  return input;
}

/** The five ratio fields and the eight setting fields, filled with `values` or the defaults. */
export function addDeckFields(ratioBox, settingBox, ratioValues, skip = []) {
  for (const r of RATIOS) {
    if (!skip.includes(r.name)) addField(ratioBox, r.name, r.label, ratioValues[r.name], r.bounds);
  }
  for (const s of SETTINGS) {
    const range = s.low !== undefined ? `${s.low} to ${s.high}` : "nonzero means on";
    addField(settingBox, s.letter, `${s.letter}: ${s.label}`, s.initial, range);
  }
}

/** The texts of the named inputs and choices of `form`. */
export function fieldValues(form) {
  const values = {};
  for (const field of form.querySelectorAll("input[name], select[name]")) {
    values[field.name] = field.value;
  }
  return values;
}

/** Puts `values` ({name: text}) into the fields of `form` that have those names. */
export function fillFields(form, values) {
  for (const [name, value] of Object.entries(values)) {
    const field = form.querySelector(`[name="${CSS.escape(name)}"]`);
    if (field) field.value = value;
  }
}

/** Shows `errors` ({name: message}) beside the fields of `form`; true when there are none. */
export function showErrors(form, errors) {
  for (const span of form.querySelectorAll(".field-error")) {
    const message = errors[span.dataset.errorFor] ?? "";
    span.textContent = message;
    const input = form.querySelector(`[name="${span.dataset.errorFor}"]`);
    if (input) input.setAttribute("aria-invalid", message ? "true" : "false");
  }
  return Object.keys(errors).length === 0;
}

/**
 * Marks the results of `form` as stale while its fields differ from those they were solved
 * from: the note shown, the results greyed and their downloads disabled. Fields in `ignore`
 * change how the results are shown, not the results. Returns {solved(values)}: the results
 * now shown are of those values.
 */
export function staleMarker(form, { note, results, downloads, ignore = [] }) {
  let solved = null;
  const key = (values) => JSON.stringify(Object.keys(values).filter((name) => !ignore.includes(name))
    .sort().map((name) => [name, values[name].trim()]));
  const update = () => {
    const stale = solved !== null && key(fieldValues(form)) !== solved;
    note.hidden = !stale;
    results.classList.toggle("stale", stale);
    enableDownloads(downloads, !stale);
  };
  form.addEventListener("input", update);
  form.addEventListener("change", update);
  return {
    solved(values) {
      solved = key(values);
      update();
    },
  };
}
