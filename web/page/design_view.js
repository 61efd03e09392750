// Design: the value of one ratio at which a result meets a target, the other ratios and the
// settings fixed, in ratios or in units. The engine's own search (--find) runs in one worker, as
// the page's engine solves one set at a time; the result's curve is drawn from the samples that
// the search solved, as its samples table gives them.
import { EXAMPLE_SET, RATIOS, RESULTS, label, ratioBounds, setLine, settingLines, toFragment }
  from "./deck.js";
import { addDeckFields, addField, checkForm, checkedOnChange, fillFields, showErrors, staleMarker }
  from "./fields.js";
import { fieldChecks } from "./check.js";
import { CancelledError, bytesText, runProgram, textBytes } from "./runner.js";
import { readTable } from "./results.js";
import { nextFrame } from "./study_view.js";
import { replaceChart, showChart } from "./chart.js";
import { fileName, showDownloads } from "./download.js";
import { recordAddress } from "./address.js";
import { keepFocus } from "./focus.js";
import { baseScales, fromRatio, physicalOf, toRatio, unitFor, unitsOf } from "./units.js";

// Rows of the answer drawn on the chart, each a series of its own (no line between two roots).
const MARKED_ROWS = 10;

/** A physical value as the page shows it: six significant digits. */
const unitText = (value) => String(Number(value.toPrecision(6)));

/** A number typed in units turned into its ratio's text; a text that is no number is left as typed. */
function converted(text, convert) {
  const value = Number(text);
  if (text.trim() === "" || !Number.isFinite(value)) return text.trim();
  return String(convert(value));
}

/**
 * The question of the form's values in ratios: {unknown, result, low, high, target, scales}, the
 * texts as the engine gets them; in units, the range and the target turned into ratios by h and k.
 */
export function question(values) {
  const unknown = values.unknown;
  const result = values.result;
  const base = { unknown, result, low: values.from.trim(), high: values.to.trim(), target: values.target.trim() };
  if (values.lengths === "ratio") return base;
  const scales = baseScales(Number(values.h), values.lengths, Number(values.k), values.k_unit);
  const ratios = Object.fromEntries(RATIOS.map((r) => [r.name, Number(values[r.name])]));
  const rangeUnit = unitFor(unknown, values.lengths).name;
  const targetUnit = unitFor(result, values.lengths).name;
  return {
    ...base,
    scales,
    ratios,
    low: converted(values.from, (v) => toRatio(unknown, v, rangeUnit, scales, ratios)),
    high: converted(values.to, (v) => toRatio(unknown, v, rangeUnit, scales, ratios)),
    target: converted(values.target, (v) => toRatio(result, v, targetUnit, scales, ratios)),
  };
}

/** The command line of a search of `q` on the deck `file`. */
export function findArgs(q, values, file) {
  return ["--find", `${q.unknown}=${q.low}:${q.high}`, "--target", `${q.result}=${q.target}`,
    "--tolerance", values.tolerance.trim(), ...(values.refine === "yes" ? ["--refine"] : []), file];
}

const FORM = `
<form id="design-form" novalidate>
  <fieldset id="design-question"><legend>Question</legend>
    <label>Unknown <select name="unknown" aria-describedby="design-unknown-help"></select></label>
    <span class="field-help" id="design-unknown-help"></span>
    <label>Result <select name="result" aria-describedby="design-result-help"></select></label>
    <span class="field-help" id="design-result-help"></span>
  </fieldset>
  <fieldset id="design-units"><legend>Units</legend>
    <label>Range and target in <select name="lengths" aria-describedby="design-units-help">
      <option value="ratio">ratios</option></select></label>
    <label>k in <select name="k_unit"></select></label>
    <span class="field-help" id="design-units-help"></span>
  </fieldset>
  <fieldset id="design-fixed"><legend>Other ratios and settings</legend></fieldset>
  <p class="controls"><button type="submit" id="design-run">Find</button> <button type="button" id="design-cancel" disabled>Cancel</button></p>
  <p id="design-status" class="status" role="status"></p>
</form>
<div id="design-results" class="results-box" hidden>
  <p id="design-stale" class="stale-note" hidden>The fields changed since this search: Find to see theirs. The downloads are off until then.</p>
  <div class="table-box" tabindex="0" role="region" aria-label="The roots found">
    <table id="design-table" class="design-rows"></table>
  </div>
  <div id="design-chart"></div>
  <p class="design-command">The same search on the command line: <code id="design-command"></code></p>
  <p class="downloads">Download: <span id="design-downloads" class="links"></span></p>
</div>`;

export function setUpDesignView() {
  const section = document.getElementById("view-design");
  section.innerHTML = FORM;
  const form = document.getElementById("design-form");
  const questionBox = document.getElementById("design-question");
  const fixedBox = document.getElementById("design-fixed");
  const status = document.getElementById("design-status");
  const runButton = document.getElementById("design-run");
  const cancelButton = document.getElementById("design-cancel");
  for (const r of RATIOS) form.unknown.append(new Option(r.label, r.name));
  for (const r of RESULTS) form.result.append(new Option(r.label, r.name));
  for (const u of unitsOf("length")) form.lengths.append(new Option(u.label, u.name));
  for (const u of unitsOf("conductivity")) form.k_unit.append(new Option(u.label, u.name));
  form.unknown.value = "L_h";
  form.result.value = "qc_kh";
  const from = addField(questionBox, "from", "From", "3");
  const to = addField(questionBox, "to", "To", "300");
  const target = addField(questionBox, "target", "Target value", "0.3");
  addField(questionBox, "tolerance", "Tolerance", "1e-6",
    ["relative, 1e-12 to 0.1: how closely each root is placed"]);
  const refine = document.createElement("label");
  refine.innerHTML = 'Settings <select name="refine"><option value="no">as given</option>' +
    '<option value="yes">refined until each root is resolved</option></select>';
  questionBox.append(refine);
  const unitsBox = document.getElementById("design-units");
  const h = addField(unitsBox, "h", "h", "1", ["the length that L/h, B/h, b/h and h1/h divide by"]);
  const k = addField(unitsBox, "k", "k", "1", ["the hydraulic conductivity"]);
  unitsBox.insertBefore(h.parentElement, form.k_unit.parentElement);
  unitsBox.insertBefore(k.parentElement, form.k_unit.parentElement);
  addDeckFields(fixedBox, fixedBox, EXAMPLE_SET);

  // What each choice means, and the units of the range and the target.
  const explain = () => {
    const ratio = RATIOS.find((r) => r.name === form.unknown.value);
    const result = RESULTS.find((r) => r.name === form.result.value);
    document.getElementById("design-unknown-help").textContent = `${ratio.meaning}; ${ratioBounds(ratio)}`;
    document.getElementById("design-result-help").textContent = result.meaning;
    const inUnits = form.lengths.value !== "ratio";
    for (const input of [h, k, form.k_unit]) input.disabled = !inUnits;
    const rangeUnit = inUnits ? unitFor(ratio.name, form.lengths.value) : null;
    const targetUnit = inUnits ? unitFor(result.name, form.lengths.value) : null;
    const rangeName = inUnits ? physicalOf(ratio.name).name : ratio.label;
    const targetName = inUnits ? physicalOf(result.name).name : result.label;
    from.previousElementSibling.textContent = `From (${rangeName}${inUnits ? `, ${rangeUnit.label}` : ""})`;
    to.previousElementSibling.textContent = `To (${rangeName}${inUnits ? `, ${rangeUnit.label}` : ""})`;
    target.previousElementSibling.textContent = `Target ${targetName}${inUnits ? ` (${targetUnit.label})` : ""}`;
    document.getElementById("design-units-help").textContent = inUnits
      ? `The range is of ${rangeName} = ${physicalOf(ratio.name).meaning}, the target ${targetName} = ` +
        `${physicalOf(result.name).meaning}; h and k turn them into ratios. Discharges are per length of drain.`
      : "The range and the target as ratios; in m or ft, h and k turn them into ratios.";
    for (const r of RATIOS) fixedBox.querySelector(`[name="${r.name}"]`).disabled = r.name === ratio.name;
  };
  form.addEventListener("change", explain);
  explain();

  // The fields as the reader checks them; the range and the target are the engine's to judge,
  // and b/h's bound is left to each value of the range.
  const check = async (values) => {
    const reader = await fieldChecks();
    const errors = { ...reader.set(values, { perSet: true }), ...reader.settings(values) };
    delete errors[values.unknown];
    if (values.lengths !== "ratio") {
      for (const name of ["h", "k"]) {
        const message = reader.real(values[name]);
        if (message || !(Number(values[name]) > 0)) errors[name] = message || "above 0";
      }
    }
    return { values, errors, reader };
  };
  checkedOnChange(form, check);
  const stale = staleMarker(form, {
    note: document.getElementById("design-stale"),
    results: document.getElementById("design-results"),
    downloads: document.getElementById("design-downloads"),
  });
  let current = { runs: [], stopped: false };
  const idle = () => keepFocus(cancelButton, runButton, () => {
    cancelButton.disabled = true;
  });
  const stop = () => {
    current.stopped = true;
    for (const run of current.runs) run.cancel();
  };
  cancelButton.addEventListener("click", () => {
    stop();
    status.textContent = "Cancelled.";
    idle();
  });

  const search = async (started = performance.now(), fromAddress = false) => {
    stop();
    const checked = await checkForm(form, status, check);
    if (!checked) return;
    stop();
    const { values, reader } = checked;
    recordAddress(toFragment("design", values), fromAddress);
    const q = question(values);
    const name = fileName("design", q.unknown, q.result);
    const fixed = Object.fromEntries(RATIOS.map((r) => [r.name, values[r.name]]));
    // The set's own value of the unknown, unused by the search, one the reader accepts if the
    // range has one at its ends or middle; else the reader's refusal tells why.
    const middle = String((Number(q.low) + Number(q.high)) / 2);
    const own = [q.low, q.high, middle].find((x) => reader.accepts({ ...fixed, [q.unknown]: x })) ?? q.low;
    const deck = `; design search from the page\n${settingLines(values)}${setLine({ ...fixed, [q.unknown]: own })}`;
    const args = findArgs(q, values, `${name}.in`);
    const job = { runs: [], stopped: false };
    current = job;
    cancelButton.disabled = false;
    status.textContent = "Searching…";
    const find = runProgram(["--jobs", "1", ...args], { [`${name}.in`]: textBytes(deck) });
    job.runs.push(find);
    try {
      const found = await find.promise;
      if (job.stopped) return;
      const stderr = bytesText(found.stderr).trim();
      if (found.status === 2) {
        // The engine's own message for a malformed question, beside the field it is about.
        const field = /^vantrel: --target/.test(stderr) ? "target" : /^vantrel: --tolerance/.test(stderr)
          ? "tolerance" : "from";
        showErrors(form, { [field]: stderr });
        status.textContent = stderr;
        return;
      }
      const table = (end) => readTable(bytesText(found.files[`${name}${end}`] ?? new Uint8Array(0)));
      const rows = table(".find.csv");
      // The samples of the pass that the rows come from.
      const samples = table(".samples.csv").filter((row) => row.answer === "true");
      const shown = { values, q, rows, samples, name, deck, args, found };
      show(shown);
      stale.solved(values);
      await nextFrame();
      if (current !== job || job.stopped) return;
      const seconds = ((performance.now() - started) / 1000).toFixed(2);
      status.textContent = rows.length === 0
        ? `The reader refused the set: ${bytesText(found.stdout).trim()}`
        : `${summary(rows, q)} (${seconds} s).`;
    } catch (error) {
      job.stopped = true;
      for (const run of job.runs) run.cancel();
      if (!(error instanceof CancelledError)) status.textContent = error.message;
    } finally {
      if (current === job) idle();
    }
  };
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    search(event.timeStamp);
  });
  return {
    open(fields) {
      fillFields(form, fields);
      explain();
      search(performance.now(), true);
    },
  };
}

/** The status line: what was found, announced. */
function summary(rows, q) {
  const u = label(q.unknown);
  const counted = (kind, noun) => {
    const n = rows.filter((r) => r.kind === kind).length;
    return n ? `${n} ${noun}${n > 1 ? "s" : ""}` : "";
  };
  const counts = [counted("root", "root"), counted("interval", "interval"), counted("jump", "jump")]
    .filter(Boolean);
  const at = rows.filter((r) => r.kind === "root" || r.kind === "interval").map((r) =>
    (r.kind === "root" ? `${u} = ${r[q.unknown]}` : `${u} from ${r[q.unknown]} to ${r[`${q.unknown}_end`]}`));
  if (counts.length === 0) return `No root${rows[0]?.note ? ` (${rows[0].note})` : ""}`;
  return `${counts.join(", ")}${at.length ? `: ${at.join("; ")}` : ""}`;
}

function cellNode(tag, text, attributes = {}) {
  const node = document.createElement(tag);
  node.textContent = text;
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
}

/** The answer's table: a row per root, interval or jump, with the results there, and in units. */
function showTable({ values, q, rows }) {
  const table = document.getElementById("design-table");
  const u = q.unknown;
  const columns = [
    ["kind", "Kind"], [u, label(u)], [`${u}_end`, `${label(u)} end`], [`${u}_low`, `${label(u)} low`],
    [`${u}_high`, `${label(u)} high`], ["resolved", "Resolved"], ["error", `Error of ${label(q.result)}`],
    ...RESULTS.map((r) => [r.name, r.label]), ["case", "Case"], ["passes", "Passes"],
  ];
  const inUnits = values.lengths !== "ratio";
  const unitColumns = [];
  if (inUnits) {
    const lengthUnit = unitFor(u, values.lengths);
    unitColumns.push([u, `${physicalOf(u).name} (${lengthUnit.label})`, lengthUnit.name]);
    for (const r of RESULTS) {
      const units = physicalOf(r.name).quantity === "discharge" ? unitsOf("discharge")
        : [unitFor(r.name, values.lengths)];
      for (const unit of units) unitColumns.push([r.name, `${physicalOf(r.name).name} (${unit.label})`, unit.name]);
    }
  }
  const head = document.createElement("tr");
  for (const [, text] of columns) head.append(cellNode("th", text, { scope: "col" }));
  for (const [, text] of unitColumns) head.append(cellNode("th", text, { scope: "col" }));
  head.append(cellNode("th", "Note", { scope: "col" }));
  const body = document.createElement("tbody");
  for (const row of rows) {
    const line = document.createElement("tr");
    line.dataset.kind = row.kind;
    for (const [column] of columns) line.append(cellNode("td", row[column] ?? ""));
    // The unknown in units at this row's ratio, the results from the ratios at it.
    const ratios = { ...q.ratios, [u]: Number(row[u]) };
    for (const [name, , unitName] of unitColumns) {
      const ratio = Number(row[name]);
      const filled = row[name] !== "" && row[name] !== undefined;
      line.append(cellNode("td", filled ? unitText(fromRatio(name, ratio, unitName, q.scales, ratios)) : ""));
    }
    line.append(cellNode("td", row.note ?? "", { class: "note" }));
    body.append(line);
  }
  const thead = document.createElement("thead");
  thead.append(head);
  table.replaceChildren(cellNode("caption", `Where ${label(q.result)} = ${q.target} for ${label(u)} ` +
    `from ${q.low} to ${q.high}, as the find table gives it`), thead, body);
}

/** The result against the unknown from the search's samples, the target as a line, each root marked. */
function drawChart({ q, rows, samples, name }) {
  const chart = document.getElementById("design-chart");
  const curve = samples.filter((s) => s.status === "solved").map((s) =>
    ({ x: Number(s[q.unknown]), y: Number(s[q.result]), xText: s[q.unknown], yText: s[q.result] }));
  if (curve.length === 0) {
    replaceChart(chart, cellNode("p", "No sample of the range was solved; nothing to draw.", { class: "error" }));
    return;
  }
  const counted = (status) => samples.filter((s) => s.status === status).length;
  const targetValue = Number(q.target);
  const xs = curve.map((p) => p.x);
  const ends = [Math.min(...xs), Math.max(...xs)];
  const series = [
    { label: `${label(q.result)} at the samples`, points: curve },
    { label: `target ${label(q.result)} = ${q.target}`, dashed: true,
      points: ends.map((x) => ({ x, y: targetValue, xText: String(x), yText: q.target })) },
  ];
  const marked = rows.filter((r) => r.kind !== "none").slice(0, MARKED_ROWS);
  for (const row of marked) {
    const at = [row[q.unknown], ...(row.kind === "interval" ? [row[`${q.unknown}_end`]] : [])];
    series.push({
      label: `${row.kind} at ${label(q.unknown)} = ${row[q.unknown]}`,
      points: at.map((x) => ({ x: Number(x), y: Number(row[q.result]), xText: x, yText: row[q.result] })),
    });
  }
  const more = rows.filter((r) => r.kind !== "none").length - marked.length;
  const outside = counted("outside");
  const failed = counted("failed");
  showChart(chart, {
    title: `${label(q.result)} against ${label(q.unknown)}`,
    note: [outside ? `${outside} of ${samples.length} samples outside the reader's bounds` : "",
      failed ? `${failed} failed` : "", more > 0 ? `${more} more rows in the table` : ""]
      .filter(Boolean).join("; "),
    // Samples over more than a decade of positive values lie evenly on a logarithmic axis.
    xLabel: label(q.unknown), yLabel: label(q.result), logX: ends[0] > 0 && ends[1] / ends[0] > 10,
    series, fileBase: `${name}_chart`, dataTable: true,
  });
}

function show(shown) {
  const { name, deck, args, found } = shown;
  document.getElementById("design-results").hidden = false;
  showTable(shown);
  drawChart(shown);
  document.getElementById("design-command").textContent = `vantrel ${args.join(" ")}`;
  const files = { [`${name}.in`]: textBytes(deck), ...found.files,
    [`${name}_console.txt`]: found.console };
  showDownloads(document.getElementById("design-downloads"), files);
}
