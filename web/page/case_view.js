// One case: the five ratios and the eight settings, solved by the program, with its results,
// the free surface, the report and the files.
import { EXAMPLE_SET, SETTINGS, checkSet, checkSettings, fromFragment, setLine, settingLines,
  toFragment } from "./deck.js";
import { addDeckFields, fieldValues, fillFields, showErrors } from "./fields.js";
import { CancelledError, bytesText, runProgram, textBytes } from "./runner.js";
import { readData, readReport, readSurfaces } from "./results.js";
import { lineChart } from "./chart.js";
import { showDownloads } from "./download.js";

const RESULT_NAMES = ["qc_kh", "qci_kh", "hf_h", "qd_kh"];

/** Sets up the view; solves at once when the address holds a case. */
export function setUpCaseView() {
  const form = document.getElementById("case-form");
  const status = document.getElementById("case-status");
  addDeckFields(document.getElementById("case-ratios"), document.getElementById("case-settings"),
    EXAMPLE_SET);
  let running = null;

  const fill = (fields) => fillFields(form, fields);
  const cancelButton = document.getElementById("case-cancel");
  cancelButton.addEventListener("click", () => {
    if (running) running.cancel();
    status.textContent = "Cancelled.";
  });
  document.getElementById("case-reset").addEventListener("click", () => {
    fill(EXAMPLE_SET);
    fill(Object.fromEntries(SETTINGS.map((s) => [s.letter, s.initial])));
    showErrors(form, {});
  });

  const solve = async () => {
    const values = fieldValues(form);
    if (!showErrors(form, { ...checkSet(values), ...checkSettings(values) })) {
      status.textContent = "Correct the marked fields.";
      return;
    }
    history.replaceState(null, "", toFragment("case", values));
    if (running) running.cancel();
    const deck = `; one case from the page\n${settingLines(values)}${setLine(values)}`;
    status.textContent = "Solving…";
    document.getElementById("solve").disabled = true;
    cancelButton.disabled = false;
    running = runProgram(["case.in"], { "case.in": textBytes(deck) });
    try {
      show(await running.promise, deck);
      status.textContent = "";
    } catch (error) {
      if (!(error instanceof CancelledError)) status.textContent = error.message;
    } finally {
      running = null;
      document.getElementById("solve").disabled = false;
      cancelButton.disabled = true;
    }
  };
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    solve();
  });

  const { view, fields } = fromFragment(location.hash);
  if (view === "case" && Object.keys(fields).length) {
    fill(fields);
    solve();
  }
}

function show(run, deck) {
  const box = document.getElementById("case-results");
  box.hidden = false;
  const text = (name) => (run.files[name] ? bytesText(run.files[name]) : "");
  const report = text("case.out");
  const rows = readData(text("case.dat"));
  const failure = document.getElementById("case-failure");
  const row = rows[0];
  const facts = readReport(report);
  const failed = !row || row.failed || run.status !== 0;
  for (const name of RESULT_NAMES) {
    document.querySelector(`[data-result="${name}"]`).textContent = failed ? "—" : row.texts[name];
  }
  document.querySelector('[data-result="case"]').textContent = failed ? "—" : facts.caseName;
  document.querySelector('[data-result="passes"]').textContent = facts.passes;
  failure.hidden = !failed;
  failure.textContent = failed
    ? `The set failed. ${bytesText(run.stderr).trim() || bytesText(run.stdout).trim()}` : "";
  document.getElementById("case-report").textContent = report;

  const chart = document.getElementById("case-chart");
  const surface = readSurfaces(text("case.fs"))[0];
  if (!surface || (!surface.profile.length && !surface.comparison.length)) {
    chart.replaceChildren(Object.assign(document.createElement("p"), {
      textContent: failed ? "No free surface: the set failed." : "No free surface (F and W are 0).",
    }));
  } else {
    const series = [];
    const points = (table) => table.map(([x, y]) => ({ x, y }));
    if (surface.profile.length) {
      series.push({ label: "CDE and GHI", points: points(surface.profile) });
    }
    if (surface.comparison.length) {
      series.push({ label: "without intermediate drain", points: points(surface.comparison),
        dashed: true, colour: "#ff7f0e" });
    }
    chart.replaceChildren(lineChart(series, {
      title: `Set ${surface.set ?? 1}: free surface`, xLabel: "x / L", yLabel: "1 - y / h",
      xDomain: [0, 1],
    }));
  }
  const files = { "case.in": textBytes(deck) };
  for (const name of ["case.out", "case.dat", "case.fs", "case.trc"]) {
    if (run.files[name]) files[name] = run.files[name];
  }
  showDownloads(document.getElementById("case-downloads"), files);
}
