// Labelled input fields with their meaning and bounds and a message beside each, for the forms
// of the views.
import { DEFAULTS, RATIOS, SETTINGS, ratioBounds, settingLabel, settingRange } from "./deck.js";
import { enableDownloads } from "./download.js";

/**
 * Adds a labelled input named `name` to `container`, with `help` (lines of text) under it and
 * its message span, both read with the field; returns the input.
 */
export function addField(container, name, label, value, help = []) {
  const wrapper = document.createElement("div");
  wrapper.className = "field";
  const caption = document.createElement("label");
  caption.textContent = label;
  const input = document.createElement("input");
  input.name = name;
  input.id = `${container.id}-${name}`;
  caption.htmlFor = input.id;
  input.value = value;
  input.size = 10;
  input.autocomplete = "off";
  input.spellcheck = false;
  const about = document.createElement("span");
  about.className = "field-help";
  about.id = `${input.id}-help`;
  about.replaceChildren(...help.flatMap((line, i) => (i ? [document.createElement("br"), line] : [line])));
  const message = document.createElement("span");
  message.className = "field-error";
  message.id = `${input.id}-error`;
  message.dataset.errorFor = name;
  input.setAttribute("aria-describedby", `${about.id} ${message.id}`);
  wrapper.append(caption, input, about, message);
  container.append(wrapper);
  return input;
}

/** The five ratio fields and the eight setting fields, filled with `values` and the defaults. */
export function addDeckFields(ratioBox, settingBox, ratioValues) {
  for (const r of RATIOS) {
    addField(ratioBox, r.name, r.label, ratioValues[r.name], [r.meaning, ratioBounds(r)]);
  }
  for (const s of SETTINGS) {
    const range = `${s.kind === "integer" ? "whole, " : ""}${settingRange(s)}; default ${DEFAULTS[s.letter]}`;
    addField(settingBox, s.letter, settingLabel(s), DEFAULTS[s.letter], [s.meaning, range]);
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
 * Shows the messages of `check(values)` (async, giving {errors}) beside the fields of `form` whenever a
 * field is changed, so that a bad field is marked before the form is sent. A message shown or
 * taken away moves what is below it: while a pointer is pressed (a press elsewhere took the focus
 * from the field), they wait until it is let go, or the click would miss the button it began on.
 */
export function checkedOnChange(form, check) {
  let pressed = false;
  let pending = null;
  const apply = () => {
    if (pending) pending();
    pending = null;
  };
  document.addEventListener("pointerdown", () => {
    pressed = true;
  }, true);
  document.addEventListener("pointerup", () => {
    pressed = false;
    setTimeout(apply);  // after the click
  }, true);
  form.addEventListener("change", () => {
    check(fieldValues(form)).then(({ errors }) => {
      pending = () => showErrors(form, errors);
      if (!pressed) apply();
    }, () => {});
  });
}

/**
 * The check of `form`'s fields as they are now (`check`, as for checkedOnChange) with its
 * messages shown; null, the reason in `status`, when a field is bad or the engine is missing.
 */
export async function checkForm(form, status, check) {
  let checked;
  try {
    checked = await check(fieldValues(form));
  } catch (error) {
    status.textContent = error.message;
    return null;
  }
  if (!showErrors(form, checked.errors)) {
    status.textContent = "Correct the marked fields.";
    return null;
  }
  return checked;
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
