// One case: the five ratios and the eight settings, solved by the program, with its results,
// the free surface, the report and the files.
import { DEFAULTS, EXAMPLE_SET, RATIOS, RESULTS, setLine, settingLines, toFragment } from "./deck.js";
import { addDeckFields, checkForm, checkedOnChange, fillFields, showErrors, staleMarker } from "./fields.js";
import { fieldChecks } from "./check.js";
import { CancelledError, bytesText, runProgram, textBytes } from "./runner.js";
import { readSurfaces, readTable } from "./results.js";
import { replaceChart, showChart } from "./chart.js";
import { fileName, showDownloads } from "./download.js";
import { recordAddress } from "./address.js";
import { keepFocus } from "./focus.js";

// What the page shows beyond the program's results, which --describe does not list.
const CASE_FACTS = [
  {
    name: "case", label: "Case",
    meaning: "where point F lies: between C and E (CE), E and G (EG) or G and I (GI)",
  },
  { name: "passes", label: "Passes", meaning: "passes of the outer iteration that the set took" },
];

// Said beside a result whose second difference between neighbouring inputs exceeds its digits.
const JITTER_WARNING = "this result changes from one input to the next by more than its " +
  "printed digits: see the accuracy notes";

/**
 * The results table: a row per result, its value and its meaning, and below the meaning of each
 * of the four results the error estimate, shown once one is made.
 */
function addResultRows(table) {
  const estimated = new Set(RESULTS.map((r) => r.name));
  for (const { name, label, meaning } of [...RESULTS, ...CASE_FACTS]) {
    const row = table.insertRow();
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = label;
    row.append(head);
    row.insertCell().dataset.result = name;
    const cell = Object.assign(row.insertCell(), { className: "meaning", textContent: meaning });
    if (estimated.has(name)) {
      cell.append(Object.assign(document.createElement("p"), { className: "estimate", hidden: true }));
      cell.lastChild.dataset.estimate = name;
    }
  }
}

/**
 * Shows the errors table's row beside the results, or hides the estimates when the run made
 * none; returns the sentence that tells what it found ("" without one).
 */
function showEstimate(text, failed) {
  const row = failed ? undefined : readTable(text)[0];
  const jittery = [];
  for (const { name, label } of RESULTS) {
    const box = document.querySelector(`[data-estimate="${name}"]`);
    box.hidden = !row;
    box.replaceChildren();
    if (!row) continue;
    const error = row[`${name}_error`];
    box.append(`Estimated error: ${error || "unknown (the set at finer settings failed)"}.`);
    if (row[`${name}_jitter`] === "true") {
      jittery.push(label);
      box.append(" ", Object.assign(document.createElement("span"), {
        className: "jitter-warning", textContent: `${label}: ${JITTER_WARNING}.`,
      }));
    }
  }
  if (!row) return "";
  if (!jittery.length) return " Errors estimated; no result jitters between neighbouring inputs.";
  return ` Errors estimated; ${jittery.join(", ")} ${jittery.length > 1 ? "jitter" : "jitters"} ` +
    "between neighbouring inputs.";
}

/** The name of a case's files: its five ratios, as in its input line. */
export function caseName(values) {
  return fileName("case", ...RATIOS.map((r) => values[r.name]));
}

/** Sets up the view; returns {open(fields)}, which solves the case of an address. */
export function setUpCaseView() {
  const form = document.getElementById("case-form");
  const status = document.getElementById("case-status");
  const solveButton = document.getElementById("solve");
  const estimateButton = document.getElementById("case-estimate");
  addDeckFields(document.getElementById("case-ratios"), document.getElementById("case-settings"),
    EXAMPLE_SET);
  addResultRows(document.querySelector("#case-results table.results"));
  const check = async (values) => {
    const reader = await fieldChecks();
    return { values, errors: { ...reader.set(values), ...reader.settings(values) } };
  };
  checkedOnChange(form, check);
  const stale = staleMarker(form, {
    note: document.getElementById("case-stale"),
    results: document.getElementById("case-results"),
    downloads: document.getElementById("case-downloads"),
  });
  let running = null;

  const fill = (fields) => fillFields(form, fields);
  const cancelButton = document.getElementById("case-cancel");
  const idle = () => keepFocus(cancelButton, solveButton, () => {
    cancelButton.disabled = true;
  });
  cancelButton.addEventListener("click", () => {
    if (running) running.cancel();
    running = null;
    status.textContent = "Cancelled.";
    idle();
  });
  document.getElementById("case-reset").addEventListener("click", () => {
    fill(EXAMPLE_SET);
    fill(DEFAULTS);
    showErrors(form, {});
    form.dispatchEvent(new Event("change"));
  });

  // fromAddress: the case of an address opened, which is in the history already; estimate:
  // the error estimate as well (--error-estimate: many more solves, so on request).
  const solve = async (fromAddress = false, estimate = false) => {
    const checked = await checkForm(form, status, check);
    if (!checked) return;
    const { values } = checked;
    recordAddress(toFragment("case", values), fromAddress);
    if (running) running.cancel();
    const deck = `; one case from the page\n${settingLines(values)}${setLine(values)}`;
    status.textContent = estimate ? "Solving and estimating the error…" : "Solving…";
    cancelButton.disabled = false;
    const name = caseName(values);
    const run = runProgram([estimate ? "--error-estimate" : "--tables", `${name}.in`],
      { [`${name}.in`]: textBytes(deck) });
    running = run;
    try {
      const done = await run.promise;
      status.textContent = show(done, deck, name);
      stale.solved(values);
    } catch (error) {
      if (!(error instanceof CancelledError)) status.textContent = error.message;
    } finally {
      if (running === run) {
        running = null;
        idle();
      }
    }
  };
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    solve();
  });
  estimateButton.addEventListener("click", () => solve(false, true));
  return {
    open(fields) {
      fill(fields);
      solve(true);
    },
  };
}

/** Shows a run's results, from its tables; returns the sentence that announces them. */
function show(run, deck, name) {
  const box = document.getElementById("case-results");
  box.hidden = false;
  const text = (file) => (run.files[file] ? bytesText(run.files[file]) : "");
  const row = readTable(text(`${name}.csv`))[0];
  const failure = document.getElementById("case-failure");
  const failed = !row || row.failed !== "0" || run.status !== 0;
  for (const { name: result } of RESULTS) {
    document.querySelector(`[data-result="${result}"]`).textContent =
      failed || !row[result] ? "—" : row[result];
  }
  document.querySelector('[data-result="case"]').textContent = row?.case || "—";
  document.querySelector('[data-result="passes"]').textContent = row?.passes ?? "";
  const message = `The set failed. ${row?.reason || bytesText(run.stderr).trim() ||
    bytesText(run.stdout).trim()}`;
  failure.hidden = !failed;
  failure.textContent = failed ? message : "";
  document.getElementById("case-report").textContent = text(`${name}.out`);
  const estimated = showEstimate(text(`${name}.errors.csv`), failed);

  const chart = document.getElementById("case-chart");
  const surface = readSurfaces(text(`${name}.surfaces.csv`)).get("1");
  if (!surface) {
    replaceChart(chart, Object.assign(document.createElement("p"), {
      textContent: failed ? "No free surface: the set failed." : "No free surface (F and W are 0).",
    }));
  } else {
    const series = [];
    const points = (table) => table.map(([x, y, xText, yText]) => ({ x, y, xText, yText }));
    if (surface.profile.length) {
      series.push({ label: "CDE and GHI", points: points(surface.profile) });
    }
    if (surface.no_drain.length) {
      series.push({ label: "without intermediate drain", points: points(surface.no_drain), dashed: true });
    }
    showChart(chart, {
      title: "Set 1: free surface", xLabel: "x / L", yLabel: "1 - y / h",
      xDomain: [0, 1], series, fileBase: `${name}_surface`, dataTable: true,
    });
  }
  const files = { [`${name}.in`]: textBytes(deck) };
  for (const ext of ["out", "dat", "fs", "trc", "csv", "surfaces.csv", "errors.csv"]) {
    if (run.files[`${name}.${ext}`]) files[`${name}.${ext}`] = run.files[`${name}.${ext}`];
  }
  showDownloads(document.getElementById("case-downloads"), files);
  if (failed) return message;
  return `Solved: ${RESULTS.map((r) => `${r.label} = ${row[r.name]}`).join(", ")}; ` +
    `case ${row.case}, ${row.passes} passes.${estimated}`;
}
