// Runs the program in a Web Worker started from a Blob of the engine's text (a page opened from
// a folder may not start workers from its own files): one run per worker, files in memory.

/** The worker's side, sent as text: one run of main() in a fresh engine, then the files. */
function workerMain() {
  self.onmessage = async (event) => {
    const { args, files } = event.data;
    const terminal = [];  // bytes of both streams in the order written, as a terminal shows them
    const stdout = [];
    const stderr = [];
    let tail = "";
    const banner = /For Input Set No\. (\d+) \.\.\.$/;
    const engine = await createVantrel({
      noInitialRun: true,
      stdin: () => null,
      stdout: (byte) => {
        if (byte === null) return;
        stdout.push(byte);
        terminal.push(byte);
        tail = (tail + String.fromCharCode(byte)).slice(-40);
        const match = byte === 46 && banner.exec(tail);
        if (match) self.postMessage({ type: "progress", set: Number(match[1]) });
      },
      stderr: (byte) => {
        if (byte === null) return;
        stderr.push(byte);
        terminal.push(byte);
      },
      print: () => {},
      printErr: () => {},
    });
    engine.FS.mkdir("/run");
    engine.FS.chdir("/run");
    for (const [name, bytes] of Object.entries(files)) engine.FS.writeFile(name, bytes);
    let status;
    try {
      status = engine.callMain(args);
    } catch (error) {
      self.postMessage({ type: "failed", message: String(error) });
      return;
    }
    const written = {};
    for (const name of engine.FS.readdir("/run")) {
      if (name === "." || name === ".." || name in files) continue;
      if (engine.FS.isFile(engine.FS.stat(name).mode)) written[name] = engine.FS.readFile(name);
    }
    self.postMessage({
      type: "done",
      status,
      console: new Uint8Array(terminal),
      stdout: new Uint8Array(stdout),
      stderr: new Uint8Array(stderr),
      files: written,
    });
  };
}

let workerUrl = null;

function workerSource() {
  if (typeof vantrelEngineSource !== "string") throw new Error("the engine (engine.js) did not load");
  return `${vantrelEngineSource}\n(${workerMain.toString()})();\n`;
}

/**
 * Runs `vantrel ARGS` on FILES ({name: Uint8Array}); onProgress(set) at each set's banner.
 * Returns {promise, cancel}; the promise gives {status, console, stdout, stderr, files}.
 */
export function runProgram(args, files, onProgress = () => {}) {
  if (workerUrl === null) {
    workerUrl = URL.createObjectURL(new Blob([workerSource()], { type: "text/javascript" }));
  }
  const worker = new Worker(workerUrl);
  let settle;
  const promise = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === "progress") {
        onProgress(message.set);
        return;
      }
      worker.terminate();
      if (message.type === "done") resolve(message);
      else reject(new Error(`the engine stopped: ${message.message}`));
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(`the engine stopped: ${event.message || "worker error"}`));
    };
  });
  worker.postMessage({ args, files });
  const cancel = () => {
    worker.terminate();
    settle.reject(new CancelledError());
  };
  return { promise, cancel };
}

/** The rejection of a cancelled run. */
export class CancelledError extends Error {
  constructor() {
    super("cancelled");
    this.name = "CancelledError";
  }
}

/** Text of bytes as the program wrote them (ASCII; any other byte shown as is by Latin-1). */
export function bytesText(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

/** Bytes of ASCII text. */
export function textBytes(text) {
  return new TextEncoder().encode(text);
}
