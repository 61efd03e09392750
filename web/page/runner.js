// Runs the program in Web Workers started from a Blob of the engine's text (a page opened from
// a folder may not start workers from its own files): each run in a fresh instance of the
// engine, its files in memory. The page compiles the WebAssembly once for every worker.

/**
 * The worker's side, sent as text: each message one run of main() in a fresh engine. The engine
 * of the next run is made as soon as a run is done, while the worker waits for its next message.
 */
function workerMain() {
  const banner = /For Input Set No\. (\d+) \.\.\.$/;
  // A set's banner is told to the page at most this often (ms): a message per set would keep
  // the page's thread busy while the workers solve.
  const progressEvery = 50;
  const newEngine = (module) => {
    // Bytes of both streams in the order written (as a terminal shows them), and of each.
    const run = { terminal: [], stdout: [], stderr: [], told: -Infinity };
    run.engine = createVantrel({
      noInitialRun: true,
      stdin: () => null,
      stdout: (byte) => {
        if (byte === null) return;
        run.stdout.push(byte);
        run.terminal.push(byte);
        // A banner ends in "...": read the line's end only then, and only when it is time.
        if (byte !== 46 || run.stdout[run.stdout.length - 3] !== 46) return;
        const now = performance.now();
        if (now - run.told < progressEvery) return;
        const tail = String.fromCharCode(...run.stdout.slice(-40));
        const match = banner.exec(tail);
        if (match) {
          run.told = now;
          self.postMessage({ type: "progress", set: Number(match[1]) });
        }
      },
      stderr: (byte) => {
        if (byte === null) return;
        run.stderr.push(byte);
        run.terminal.push(byte);
      },
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
    });
    return run;
  };
  let ready = null;
  self.onmessage = async (event) => {
    const { args, files, module } = event.data;
    const run = ready ?? newEngine(module);
    ready = null;
    const engine = await run.engine;
    engine.FS.mkdir("/run");
    engine.FS.chdir("/run");
    let status;
    try {
      for (const [name, bytes] of Object.entries(files)) {
        // A part of a split has its own folder (part.1/NAME.out), as the join takes them.
        const folder = name.lastIndexOf("/");
        if (folder > 0) engine.FS.mkdirTree(`/run/${name.slice(0, folder)}`);
        engine.FS.writeFile(name, bytes);
      }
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
    const message = {
      type: "done",
      status,
      console: new Uint8Array(run.terminal),
      stdout: new Uint8Array(run.stdout),
      stderr: new Uint8Array(run.stderr),
      files: written,
    };
    // Each array has a buffer of its own: handed over, not copied.
    self.postMessage(message, [message.console, message.stdout, message.stderr,
      ...Object.values(written)].map((bytes) => bytes.buffer));
    ready = newEngine(module);
  };
}

let workerUrl = null;
let compiled = null;

/** The engine's WebAssembly, compiled once for all runs. */
function engineModule() {
  if (compiled === null) {
    const text = atob(vantrelEngineWasm);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    compiled = WebAssembly.compile(bytes);
  }
  return compiled;
}

function engineSource() {
  if (typeof vantrelEngineSource !== "string") {
    throw new Error("The engine could not be loaded: engine.js is missing beside the page.");
  }
  return vantrelEngineSource;
}

function workerSource() {
  return `${engineSource()}\n(${workerMain.toString()})();\n`;
}

let pageInstance = null;

/**
 * An instance of the engine on the page's own thread, from the WebAssembly compiled for the
 * workers: it runs no program, only the functions the engine exports (the checks of the fields).
 */
export function pageEngine() {
  if (pageInstance === null) {
    pageInstance = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = URL.createObjectURL(new Blob([engineSource()], { type: "text/javascript" }));
      script.onload = resolve;
      script.onerror = () => reject(new Error("The engine could not be loaded."));
      document.head.append(script);
    }).then(engineModule).then((module) => createVantrel({
      noInitialRun: true,
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
    }));
  }
  return pageInstance;
}

// Workers that have read the engine's text and wait for a run, one per hardware thread, so that
// a run does not wait for a worker to start. Each run makes a fresh instance of the engine; a
// worker goes back to the spares after its run (unless they are complete without it), and a
// cancelled or failed one is ended.
const spares = [];
const spareCount = () => navigator.hardwareConcurrency || 2;

function newWorker() {
  if (workerUrl === null) {
    workerUrl = URL.createObjectURL(new Blob([workerSource()], { type: "text/javascript" }));
  }
  return new Worker(workerUrl);
}

/**
 * Compiles the engine, starts the spare workers and the page's instance, and solves `deck` once,
 * its results left unread: the browser first runs WebAssembly from a quick compilation and
 * optimises each function only once it has run for a while, so without it the first run of the
 * page would solve its first sets at half speed.
 */
export function warmUp(deck) {
  engineModule();
  pageEngine().catch(() => {});
  while (spares.length < spareCount()) spares.push(newWorker());
  runProgram(["--jobs", "1", "warm-up.in"], { "warm-up.in": textBytes(deck) }).promise.catch(() => {});
}


/**
 * Runs `vantrel ARGS` on FILES ({name: Uint8Array}); onProgress(set) at each set's banner.
 * Returns {promise, cancel}; the promise gives {status, console, stdout, stderr, files}. With
 * `handOver`, the files' buffers go to the worker instead of a copy (they are unusable after).
 */
export function runProgram(args, files, onProgress = () => {}, handOver = false) {
  let worker;
  try {
    worker = spares.pop() ?? newWorker();
  } catch (error) {
    return { promise: Promise.reject(error), cancel() {} };
  }
  let settle;
  let ended = false;
  const end = (reusable) => {
    if (ended) return;
    ended = true;
    worker.onmessage = worker.onerror = null;
    if (reusable && spares.length < spareCount()) spares.push(worker);
    else worker.terminate();
  };
  const promise = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === "progress") {
        onProgress(message.set);
        return;
      }
      end(message.type === "done");
      if (message.type === "done") resolve(message);
      else reject(new Error(`the engine stopped: ${message.message}`));
    };
    worker.onerror = (event) => {
      end(false);
      reject(new Error(`the engine stopped: ${event.message || "worker error"}`));
    };
  });
  const moved = handOver ? Object.values(files).map((bytes) => bytes.buffer) : [];
  engineModule().then((module) => worker.postMessage({ args, files, module }, moved),
    settle.reject);
  const cancel = () => {
    end(false);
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
