// Run a file: an input file opened or dropped, run as the command line runs it, on every worker
// (split_run.js); the console text as the program prints it and the files it writes, byte for
// byte, with a chart and a table of its sets.
import { CancelledError, bytesText, runProgram } from "./runner.js";
import { runSplit } from "./split_run.js";
import { showSetsTable } from "./sets_table.js";
import { replaceChart, showChart } from "./chart.js";
import { RATIOS, RESULTS, label } from "./deck.js";
import { showDownloads } from "./download.js";
import { keepFocus } from "./focus.js";

/** Largest input the page takes; a longer one is for the command-line program. */
export const MAX_INPUT_BYTES = 64 * 1024 * 1024;

/** Why a file of `size` bytes is not taken, or null. */
function tooLarge(size) {
  return size > MAX_INPUT_BYTES
    ? `The file is too large for the page (${(size / 1048576).toFixed(0)} MB; it takes up to ` +
      "64 MB). Run it with the command-line program."
    : null;
}

/** Why `bytes` cannot be an input deck, or null when it may be one. */
export function notADeck(bytes) {
  const head = bytes.subarray(0, 65536);
  if ((head[0] === 0xff && head[1] === 0xfe) || (head[0] === 0xfe && head[1] === 0xff)) {
    return "The file is UTF-16 text. Save it as plain text (ASCII or UTF-8) and open it again.";
  }
  const zeros = [0, 0];  // at even and at odd offsets
  let control = 0;
  head.forEach((byte, i) => {
    if (byte === 0) zeros[i % 2]++;
    else if (byte < 32 && ![9, 10, 11, 12, 13, 26].includes(byte)) control++;
  });
  const half = head.length / 2;
  if (Math.max(...zeros) > 0.4 * half && Math.min(...zeros) < 0.05 * half) {
    return "The file looks like UTF-16 text. Save it as plain text (ASCII or UTF-8) and open it again.";
  }
  if (zeros[0] + zeros[1] > 0 || control * 20 > head.length) {
    return "The file is not a text input deck: it holds binary data.";
  }
  return null;
}

/** The console's text as a terminal shows it: a bell rings there, and prints nothing. */
export function consoleText(bytes) {
  return bytesText(bytes).replaceAll("\x07", "");
}

/** The name the file runs under: its own, so that the outputs are named as on the command line. */
function runName(name) {
  const base = name.replace(/^.*[\\/]/, "");
  return base === "" || base === "." || base === ".." ? "input.in" : base;
}

export function setUpFileView() {
  const input = document.getElementById("file-input");
  const zone = document.getElementById("drop-zone");
  const cancelButton = document.getElementById("file-cancel");
  const progress = document.getElementById("file-progress");
  const status = document.getElementById("file-status");
  const error = document.getElementById("file-error");
  const results = document.getElementById("file-results");
  const resultChoice = document.getElementById("file-result");
  for (const r of RESULTS) resultChoice.append(new Option(r.label, r.name));
  const explain = () => {
    document.getElementById("file-result-help").textContent =
      RESULTS.find((r) => r.name === resultChoice.value).meaning;
  };
  explain();
  let running = null;
  let shown = null;  // the run shown: its name and the rows of its table
  resultChoice.addEventListener("change", () => {
    explain();
    if (shown) drawChart(shown, resultChoice.value);
  });

  const stop = () => {
    if (running) running.cancel();
    running = null;
  };
  const idle = () => keepFocus(cancelButton, input, () => {
    cancelButton.disabled = true;
  });
  cancelButton.addEventListener("click", () => {
    stop();
    status.textContent = "Cancelled.";
    idle();
  });

  const run = async (file) => {
    stop();
    error.hidden = true;
    results.hidden = true;
    progress.value = 0;
    // A huge file is refused before it is read into memory.
    const large = tooLarge(file.size);
    const bytes = large ? null : new Uint8Array(await file.arrayBuffer());
    const problem = large ?? notADeck(bytes);
    if (problem) {
      error.textContent = `${file.name}: ${problem}`;
      error.hidden = false;
      status.textContent = "";
      return;
    }
    const name = runName(file.name);
    cancelButton.disabled = false;
    try {
      status.textContent = `Counting the sets of ${name}…`;
      running = runProgram(["--count-sets", name], { [name]: bytes });
      const counted = await running.promise;
      const total = Number(bytesText(counted.stdout).trim()) || 0;
      progress.max = Math.max(total, 1);
      const job = runSplit(name, bytes, total, navigator.hardwareConcurrency || 2, (solved) => {
        progress.value = solved;
        status.textContent = `Running ${name}: ${solved} of ${total} sets solved…`;
      });
      running = job;
      status.textContent = `Running ${name}: ${total} set${total === 1 ? "" : "s"} on ` +
        `${job.workers} worker${job.workers === 1 ? "" : "s"}…`;
      const done = await job.promise;
      done.joined.catch(() => {});  // a join cancelled by the next file is no fault
      progress.value = progress.max;
      document.getElementById("file-console").textContent = consoleText(done.console);
      const stem = name.replace(/\.[^.]*$/, "") || name;
      const downloads = document.getElementById("file-downloads");
      showDownloads(downloads, {});
      shown = { name: stem, rows: done.rows };
      showSets(shown, resultChoice.value);
      results.hidden = false;
      // The chart and the table are the parts' tables; the files wait for the join.
      status.textContent = `${name}: joining the parts into the run's files…`;
      const files = await done.joined;
      if (running !== job) return;
      showDownloads(downloads, { ...files, [`${stem}_console.txt`]: done.console });
      status.textContent = `${name}: finished with status ${done.status}.`;
    } catch (failure) {
      if (!(failure instanceof CancelledError)) {
        error.textContent = failure.message;
        error.hidden = false;
        status.textContent = "";
      }
    } finally {
      running = null;
      idle();
    }
  };

  input.addEventListener("change", () => {
    if (input.files.length) run(input.files[0]);
    input.value = "";
  });
  zone.addEventListener("dragover", (event) => {
    event.preventDefault();
    zone.classList.add("over");
  });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("over");
    if (event.dataTransfer.files.length) run(event.dataTransfer.files[0]);
  });
  return { open() {} };
}

/** The chart of `result` against the set number, from the run's rows; a failed set has no point. */
function drawChart({ name, rows }, result) {
  const chart = document.getElementById("file-chart");
  const points = rows.filter((row) => row.failed === "0" && row[result] !== "").map((row) => ({
    x: Number(row.set), y: Number(row[result]), xText: row.set, yText: row[result], set: Number(row.set),
  }));
  const failed = rows.length - points.length;
  if (points.length === 0) {
    replaceChart(chart, Object.assign(document.createElement("p"), {
      textContent: rows.length ? `No set of the file was solved (${failed} failed); nothing to draw.`
        : "The file has no input set the reader accepts; nothing to draw.",
    }));
    return;
  }
  showChart(chart, {
    title: `${label(result)} of each set`, note: failed ? `${failed} failed set${failed > 1 ? "s" : ""} left out` : "",
    xLabel: "set", yLabel: label(result), series: [{ label: label(result), points }],
    fileBase: `${name}_${result}`,
  });
}

/** The chart and the table of the run's sets: each set's ratios, results, case and passes. */
function showSets(shown, result) {
  drawChart(shown, result);
  const columns = [...RATIOS.map((r) => r.name), ...RESULTS.map((r) => r.name), "case", "passes"];
  const header = ["Set", ...columns.map((c) => label(c) ?? { case: "Case", passes: "Passes" }[c]), ""];
  const lines = shown.rows.map((row) => ({
    cells: [row.set, ...columns.map((c) => row[c]), row.failed !== "0" ? "failed" : ""],
    failed: row.failed !== "0",
  }));
  showSetsTable(document.getElementById("file-table"), `The sets of ${shown.name}`, header, lines);
}
