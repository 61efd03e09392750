// Study: one ratio over a range at a few levels of a second, the rest fixed; solved on every
// core as one run split into --sets ranges (split_run.js).
import { EXAMPLE_SET, RATIOS, RESULTS, label, ratioBounds, setLine, settingLines, toFragment }
  from "./deck.js";
import { addDeckFields, checkForm, checkedOnChange, fillFields, staleMarker } from "./fields.js";
import { fieldChecks } from "./check.js";
import { CancelledError, textBytes } from "./runner.js";
import { runSplit } from "./split_run.js";
import { showSetsTable } from "./sets_table.js";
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
  const downloads = document.getElementById("study-downloads");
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
  // The study going on ({cancel}, split_run.js).
  let current = { cancel() {} };
  // The study shown: what it was started with and its rows, drawn again for another result.
  let shown = null;

  const idle = () => keepFocus(cancelButton, runButton, () => {
    cancelButton.disabled = true;
  });
  const stop = () => current.cancel();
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
    progress.max = sets.length;
    progress.value = 0;
    cancelButton.disabled = false;
    showDownloads(downloads, {});
    const job = runSplit(`${name}.in`, bytes, sets.length, navigator.hardwareConcurrency || 2,
      (solved) => {
        progress.value = solved;
      });
    const { workers } = job;
    status.textContent = `Solving ${sets.length} sets on ${workers} worker${workers > 1 ? "s" : ""}…`;
    current = job;
    try {
      const run = await job.promise;
      progress.value = progress.max;
      run.joined.catch(() => {});  // a join cancelled by the next study is no fault
      shown = { study, values, sets, refused, name, deck, run, rows: run.rows };
      show(shown);
      stale.solved(values);
      await nextFrame();
      const seconds = (performance.now() - started) / 1000;
      if (current !== job) return;
      const said = `${sets.length} sets in ${seconds.toFixed(2)} s on ${workers} ` +
        `worker${workers > 1 ? "s" : ""}` + (run.status ? `; the run ended with status ${run.status}.` : ".");
      // The chart and the table are the parts' tables; the files wait for the join.
      status.textContent = `${said} Joining the parts into the run's files…`;
      const files = await run.joined;
      if (current !== job) return;
      showDownloads(downloads, { [`${name}.in`]: textBytes(deck), ...files,
        [`${name}_stdout.txt`]: run.stdout, [`${name}_stderr.txt`]: run.stderr });
      stale.solved(values);
      status.textContent = said;
    } catch (error) {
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

/** The chart of the result chosen, from the study's rows (NAME.csv); a failed set has no point. */
function drawChart({ study, sets, rows, refused, name }) {
  const result = study.result;
  const failed = rows.filter((row) => row.failed !== "0").length;
  const series = new Map();
  for (const row of rows) {
    const set = sets[row.set - 1];
    if (!set || row.failed !== "0") continue;
    if (!series.has(set.level)) {
      series.set(set.level, { label: `${label(study.levelName)} = ${set.level}`, points: [] });
    }
    series.get(set.level).points.push({
      x: Number(set.x), y: Number(row[result]), xText: set.x, yText: row[result], set: Number(row.set),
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
  const { study, rows } = shown;
  document.getElementById("study-results").hidden = false;
  drawChart(shown);
  const header = ["Set", label(study.levelName), label(study.sweepName), ...RESULTS.map((r) => r.label), ""];
  // The results are empty in the table where a set failed: none are shown.
  const lines = rows.map((row) => ({
    cells: [row.set, row[study.levelName], row[study.sweepName], ...RESULTS.map((r) => row[r.name]),
      row.failed !== "0" ? "failed" : ""],
    failed: row.failed !== "0",
  }));
  showSetsTable(document.getElementById("study-table"), "The sets of the study: the chart's numbers",
    header, lines);
}
