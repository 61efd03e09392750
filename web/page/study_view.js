// Study: one ratio over a range at a few levels of a second, the rest fixed; solved on every
// core, one worker per hardware thread each running a --sets range, the parts joined in order
// as the command line's chunks join.
import { EXAMPLE_SET, RATIOS, RESULTS, label, ratioBounds, setLine, settingLines, toFragment }
  from "./deck.js";
import { addDeckFields, checkForm, checkedOnChange, fillFields, staleMarker } from "./fields.js";
import { fieldChecks } from "./check.js";
import { CancelledError, bytesText, runProgram, textBytes } from "./runner.js";
import { readData } from "./results.js";
import { replaceChart, showChart } from "./chart.js";
import { fileName, showDownloads } from "./download.js";
import { recordAddress } from "./address.js";
import { keepFocus } from "./focus.js";

/** The text of a generated value: six significant digits, as the files print it. */
function valueText(v) {
  return String(Number(v.toPrecision(6)));
}

/**
 * {sweep values, level values} of the form's `values`, or {errors}; From, To and each level are checked by
 * the reader (`reader`, check.js). Number() gives a text that the reader takes the same double:
 * both round to the nearest.
 */
export function studyValues(values, reader) {
  const errors = {};
  const fromError = reader.real(values.from);
  const toError = reader.real(values.to);
  const from = Number(values.from);
  const to = Number(values.to);
  const count = Number(values.count);
  const log = values.steps === "log";
  if (fromError || toError) errors.sweep = fromError ? `From: ${fromError}` : `To: ${toError}`;
  else if (!Number.isInteger(count) || count < 1 || count > 10000) errors.sweep = "Count: 1 to 10000";
  else if (log && (from <= 0 || to <= 0)) errors.sweep = "log steps need From and To above 0";
  // Blanks and semicolons separate the levels; a comma is a decimal comma, or a list's.
  const levels = values.levels.trim().split(/[\s;]+/).filter(Boolean);
  const levelErrors = levels.map((t) => reader.real(t, "separate the levels with blanks or semicolons"));
  const bad = levelErrors.findIndex(Boolean);
  if (bad >= 0) {
    errors.levels = `${levels[bad]}: ${levelErrors[bad]}`;
  } else if (levels.length < 1 || levels.length > 12) {
    errors.levels = "1 to 12 numbers";
  } else {
    // Two texts of one value would be one series drawn back and forth.
    const first = new Map();
    for (const t of levels) {
      const twin = first.get(Number(t));
      if (twin !== undefined) {
        errors.levels = twin === t ? `${t} is given twice` : `${twin} and ${t} are one level`;
        break;
      }
      first.set(Number(t), t);
    }
  }
  if (values.sweep === values.level) errors.levels = "the levels need another ratio";
  if (Object.keys(errors).length) return { errors };
  const sweep = [];
  for (let i = 0; i < count; i++) {
    const f = count === 1 ? 0 : i / (count - 1);
    sweep.push(valueText(log ? from * (to / from) ** f : from + (to - from) * f));
  }
  return { sweep, levels };
}

/**
 * The sets of a study: [{level, x, texts}], and how many combinations the reader would refuse
 * (`accepts(texts)`, check.js).
 */
export function studySets(fixed, sweepName, sweep, levelName, levels, accepts) {
  const sets = [];
  let refused = 0;
  for (const level of levels) {
    for (const x of sweep) {
      const texts = { ...fixed, [sweepName]: x, [levelName]: level };
      if (!accepts(texts)) refused++;
      else sets.push({ level, x, texts });
    }
  }
  return { sets, refused };
}

/**
 * The last set of the next run's range, from set `first` of `total` on `workers` workers: a share
 * of the sets still to hand out, so that the ranges shrink towards the end and the workers finish
 * together, but not below three sets (each run reads the whole deck) unless the study is short.
 */
export function rangeEnd(first, total, workers) {
  const least = Math.max(1, Math.min(3, Math.floor(total / workers)));
  const size = Math.max(least, Math.ceil((total - first + 1) / workers));
  return Math.min(total, first - 1 + size);
}

/** The parts joined in range order, up to and with the first part that ended with status 1. */
export function joinParts(parts) {
  const pieces = {};
  const add = (name, bytes) => (pieces[name] ??= []).push(bytes);
  let status = 0;
  for (const part of parts) {
    for (const [name, bytes] of Object.entries(part.files)) add(name, bytes);
    add("stdout.txt", part.stdout);
    add("stderr.txt", part.stderr);
    status = part.status;
    if (status !== 0) break;
  }
  const files = {};
  for (const [name, list] of Object.entries(pieces)) {
    const joined = new Uint8Array(list.reduce((length, bytes) => length + bytes.length, 0));
    let at = 0;
    for (const bytes of list) {
      joined.set(bytes, at);
      at += bytes.length;
    }
    files[name] = joined;
  }
  return { files, status };
}

/** The name of a study's files: its ratio, range and levels' ratio. */
export function studyName(study) {
  return fileName("study", study.sweepName, `${study.from}-${study.to}`, study.levelName);
}

export function setUpStudyView() {
  const form = document.getElementById("study-form");
  const fixedBox = document.getElementById("study-fixed");
  const status = document.getElementById("study-status");
  const progress = document.getElementById("study-progress");
  const runButton = document.getElementById("study-run");
  const cancelButton = document.getElementById("study-cancel");
  for (const select of [form.sweep, form.level]) {
    for (const r of RATIOS) select.append(new Option(r.label, r.name));
  }
  form.sweep.value = "L_h";
  form.level.value = "h1_h";
  addDeckFields(fixedBox, fixedBox, EXAMPLE_SET);
  // The swept ratio and the levels' ratio come from their own fields.
  const markVaried = () => {
    for (const r of RATIOS) {
      fixedBox.querySelector(`[name="${r.name}"]`).disabled =
        r.name === form.sweep.value || r.name === form.level.value;
    }
  };
  form.sweep.addEventListener("change", markVaried);
  form.level.addEventListener("change", markVaried);
  markVaried();
  // The chosen ratios and result explained beside their choices.
  const explain = (select, about) => {
    const update = () => {
      const ratio = RATIOS.find((r) => r.name === select.value);
      about.textContent = ratio ? `${ratio.meaning}; ${ratioBounds(ratio)}`
        : RESULTS.find((r) => r.name === select.value).meaning;
    };
    select.addEventListener("change", update);
    update();
  };
  for (const r of RESULTS) form.result.append(new Option(r.label, r.name));
  explain(form.sweep, document.getElementById("study-sweep-help"));
  explain(form.level, document.getElementById("study-level-help"));
  explain(form.result, document.getElementById("study-result-help"));
  // The study's fields as the reader checks them: the varied ratios' own fields are not used,
  // and b/h's bound is left to each set.
  const check = async (values) => {
    const reader = await fieldChecks();
    const range = studyValues(values, reader);
    const fixedErrors = reader.set(values, { perSet: true });
    delete fixedErrors[values.sweep];
    delete fixedErrors[values.level];
    const errors = { ...(range.errors ?? {}), ...fixedErrors, ...reader.settings(values) };
    return { values, range, errors, reader };
  };
  checkedOnChange(form, check);
  const stale = staleMarker(form, {
    note: document.getElementById("study-stale"),
    results: document.getElementById("study-results"),
    downloads: document.getElementById("study-downloads"),
    ignore: ["result"],
  });
  // The study going on: its runs, and whether it was stopped (no lane starts another run then).
  let current = { runs: [], stopped: false };
  // The study shown: what it was started with and its rows, drawn again for another result.
  let shown = null;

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
  form.result.addEventListener("change", () => {
    if (!shown) return;
    shown.study.result = form.result.value;
    drawChart(shown);
    recordAddress(toFragment("study", { ...shown.values, result: form.result.value }), true);
  });

  // started: the time of the click (or of the page's load, for a study in the address); the
  // time shown runs from it to the frame that shows the results. fromAddress: the study of an
  // address opened, which is in the history already.
  const runStudy = async (started = performance.now(), fromAddress = false) => {
    stop();
    const checked = await checkForm(form, status, check);
    if (!checked) return;
    stop();  // a study started while this one was checked
    const { values, range, reader } = checked;
    recordAddress(toFragment("study", values), fromAddress);
    // What the study is: the fields may change while it runs.
    const study = {
      sweepName: values.sweep, levelName: values.level, logX: values.steps === "log",
      from: values.from.trim(), to: values.to.trim(), result: values.result,
    };
    const { sets, refused } = studySets(values, study.sweepName, range.sweep, study.levelName,
      range.levels, reader.accepts);
    if (sets.length === 0) {
      status.textContent = `No set of the study is within the reader's bounds (${refused} left out).`;
      return;
    }
    const name = studyName(study);
    const deck = `; study from the page\n${settingLines(values)}${sets.map((s) => setLine(s.texts)).join("")}`;
    const bytes = textBytes(deck);
    const workers = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, sets.length));
    // Ranges handed out as workers finish (see rangeEnd), so that a range of slow sets does not
    // hold up the others; parts[k] is the run of ranges[k], starting at set starts[k].
    const ranges = [];
    const starts = [];
    const done = [];
    progress.max = sets.length;
    progress.value = 0;
    status.textContent = `Solving ${sets.length} sets on ${workers} worker${workers > 1 ? "s" : ""}…`;
    cancelButton.disabled = false;
    const parts = [];
    const job = { runs: [], stopped: false };
    current = job;
    let next = 1;  // the first set not yet handed out
    const lane = async () => {
      while (next <= sets.length && !job.stopped) {
        const k = ranges.length;
        const last = rangeEnd(next, sets.length, workers);
        ranges.push(last === sets.length ? `${next}:` : `${next}:${last}`);  // the last open-ended
        starts.push(next);
        done.push(0);
        next = last + 1;
        const run = runProgram(["--jobs", "1", "--sets", ranges[k], `${name}.in`],
          { [`${name}.in`]: bytes }, (set) => {
            done[k] = set - starts[k];
            progress.value = done.reduce((a, b) => a + b, 0);
          });
        job.runs.push(run);
        parts[k] = await run.promise;
      }
    };
    try {
      await Promise.all(Array.from({ length: workers }, lane));
      const joined = joinParts(parts);
      progress.value = progress.max;
      shown = { study, values, sets, refused, name, deck, joined, rows: readData(bytesText(
        joined.files[`${name}.dat`] ?? new Uint8Array(0))) };
      show(shown);
      stale.solved(values);
      await nextFrame();
      const seconds = (performance.now() - started) / 1000;
      if (current !== job || job.stopped) return;
      status.textContent = `${sets.length} sets in ${seconds.toFixed(2)} s on ${workers} ` +
        `worker${workers > 1 ? "s" : ""}` + (joined.status ? `; the run ended with status ${joined.status}` : ".");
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
    runStudy(event.timeStamp);
  });
  return {
    open(fields) {
      fillFields(form, fields);
      markVaried();
      runStudy(performance.now(), true);
    },
  };
}

/** Resolves once the browser has drawn the page as it is now: the frame after this task. */
export function nextFrame() {
  return new Promise((resolve) => {
    if (document.hidden) resolve();  // a hidden page draws nothing
    else requestAnimationFrame(() => setTimeout(resolve));
  });
}

const escapeHtml = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;");

/**
 * The table of the study, a row per set, in bodies of BLOCK_ROWS rows; made as one text, which
 * the browser reads far quicker than it builds the rows one element at a time. Laying out every
 * row takes about 0.12 s per 1000 sets, so a study of more than LONG_STUDY sets has its bodies
 * laid out only as they are scrolled into view (content-visibility): it is shown at once, but
 * the rows out of view are then missing for a screen reader, which the caption says (the CSV
 * download holds them all).
 */
const BLOCK_ROWS = 100;
const LONG_STUDY = 2000;

function showTable(table, header, lines) {
  // Each column as wide as its longest text, the same in every body.
  const widths = header.map((h) => String(h).length);
  for (const { cells } of lines) {
    cells.forEach((c, i) => {
      widths[i] = Math.max(widths[i], String(c).length);
    });
  }
  table.style.setProperty("--columns", widths.map((w) => `calc(${w}ch + 16px)`).join(" "));
  // The roles said outright: the rows are laid out as grids, which browsers would otherwise
  // take for a table of layout only.
  const cells = (list) => list.map((c) => `<td role="cell">${escapeHtml(c)}</td>`).join("");
  const bodies = [];
  for (let first = 0; first < lines.length; first += BLOCK_ROWS) {
    bodies.push(`<tbody role="rowgroup">${lines.slice(first, first + BLOCK_ROWS).map(({ cells: row, failed }) =>
      `<tr role="row"${failed ? ' class="failed"' : ""}>${cells(row)}</tr>`).join("")}</tbody>`);
  }
  table.setAttribute("role", "table");
  const long = lines.length > LONG_STUDY;
  table.classList.toggle("long", long);
  table.innerHTML = `<caption>The sets of the study: the chart's numbers${long
    ? "; rows are laid out as they are scrolled into view, and the CSV download holds them all" : ""}</caption>` +
    `<thead role="rowgroup"><tr role="row">${header.map((h) =>
      `<th scope="col" role="columnheader">${escapeHtml(h)}</th>`).join("")}</tr></thead>` +
    bodies.join("");
}


/** The chart of the result chosen, from the study's rows. */
function drawChart({ study, sets, rows, refused, name }) {
  const result = study.result;
  const failed = rows.filter((row) => row.failed).length;
  const series = new Map();
  for (const row of rows) {
    const set = sets[row.set - 1];
    if (!set || row.failed) continue;
    if (!series.has(set.level)) {
      series.set(set.level, { label: `${label(study.levelName)} = ${set.level}`, points: [] });
    }
    series.get(set.level).points.push({
      x: Number(set.x), y: row.values[result], xText: set.x, yText: row.texts[result], set: row.set,
    });
  }
  const chart = document.getElementById("study-chart");
  const left = [failed ? `${failed} failed set${failed > 1 ? "s" : ""} left out` : "",
    refused ? `${refused} outside the reader's bounds` : ""].filter(Boolean).join(", ");
  if (series.size === 0) {
    replaceChart(chart, Object.assign(document.createElement("p"), {
      className: "error",
      textContent: `Every set of the study failed (${rows.length} of ${rows.length}); nothing to draw. ` +
        "The report and the console's text below say why.",
    }));
  } else {
    showChart(chart, {
      title: `${label(result)} against ${label(study.sweepName)}`,
      note: left, xLabel: label(study.sweepName), yLabel: label(result), logX: study.logX,
      series: [...series.values()], fileBase: `${name}_${result}`,
    });
  }
}

function show(shown) {
  const { study, sets, rows, name, deck, joined } = shown;
  document.getElementById("study-results").hidden = false;
  drawChart(shown);
  const header = ["Set", label(study.levelName), label(study.sweepName), ...RESULTS.map((r) => r.label), ""];
  const csv = [["set", study.levelName, study.sweepName, ...RESULTS.map((r) => r.name), "failed"].join(",")];
  const lines = [];
  for (const row of rows) {
    const set = sets[row.set - 1] ?? { level: "", x: "" };
    // A failed set's numbers are what was left when it stopped: none are shown.
    const results = RESULTS.map((r) => (row.failed ? "" : row.texts[r.name]));
    const cells = [String(row.set), set.level, set.x, ...results];
    csv.push([...cells, row.failed ? "1" : "0"].join(","));
    lines.push({ cells: [...cells, row.failed ? "failed" : ""], failed: row.failed });
  }
  showTable(document.getElementById("study-table"), header, lines);
  const files = { [`${name}.csv`]: textBytes(`${csv.join("\n")}\n`), [`${name}.in`]: textBytes(deck) };
  for (const [file, bytes] of Object.entries(joined.files)) {
    files[file.endsWith(".txt") ? `${name}_${file}` : file] = bytes;
  }
  showDownloads(document.getElementById("study-downloads"), files);
}
