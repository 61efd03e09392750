// Run a file: an input file opened or dropped, run as the command line runs it; the console
// text as the program prints it and the files it writes, byte for byte.
import { CancelledError, bytesText, runProgram } from "./runner.js";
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
  let running = null;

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
      status.textContent = `Running ${name}: ${total} set${total === 1 ? "" : "s"}…`;
      running = runProgram([name], { [name]: bytes }, (set) => {
        progress.value = set;
        status.textContent = `Running ${name}: set ${set} of ${total}…`;
      });
      const done = await running.promise;
      progress.value = progress.max;
      status.textContent = `${name}: finished with status ${done.status}.`;
      document.getElementById("file-console").textContent = consoleText(done.console);
      const stem = name.replace(/\.[^.]*$/, "") || name;
      showDownloads(document.getElementById("file-downloads"),
        { ...done.files, [`${stem}_console.txt`]: done.console });
      results.hidden = false;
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
