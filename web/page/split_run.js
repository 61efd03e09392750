// One run of the program on every worker: the deck's sets split into --sets ranges, each run
// with --tables by one worker, and the parts joined by the program's own --join, so the files
// are those of one run; the console text of the parts, in range order, is the whole run's.
import { CancelledError, bytesText, runProgram } from "./runner.js";
import { csvRecords, recordRows } from "./results.js";

/**
 * The last set of the next run's range, from set `first` of `total` on `workers` workers: a share
 * of the sets still to hand out, so that the ranges shrink towards the end and the workers finish
 * together, but not below three sets (each run reads the whole deck) unless the deck is short.
 */
export function rangeEnd(first, total, workers) {
  const least = Math.max(1, Math.min(3, Math.floor(total / workers)));
  const size = Math.max(least, Math.ceil((total - first + 1) / workers));
  return Math.min(total, first - 1 + size);
}

/** The bytes of `list` one after another. */
function joinBytes(list) {
  const joined = new Uint8Array(list.reduce((length, bytes) => length + bytes.length, 0));
  let at = 0;
  for (const bytes of list) {
    joined.set(bytes, at);
    at += bytes.length;
  }
  return joined;
}

/**
 * Runs the deck `bytes`, named `input`, of `total` accepted sets on up to `workers` workers;
 * onProgress(sets done). Returns {promise, cancel, workers}; the promise gives {status, rows,
 * console, stdout, stderr, joined} once every part has run: `rows` those of the parts' results
 * tables in range order (readTable; the header is in the first part's), each part's read as it
 * ends, while the others run; `joined` a promise of the joined run's files (NAME.out …
 * NAME.run.json), which the join takes a while to check and write. A part that ends the run (status 1) ends the join there, as it ended the whole run.
 */
export function runSplit(input, bytes, total, workers, onProgress = () => {}) {
  const job = { runs: [], stopped: false };
  const cancel = () => {
    job.stopped = true;
    for (const run of job.runs) run.cancel();
  };
  const lanes = Math.max(1, Math.min(workers, total));
  // Ranges handed out as workers finish (see rangeEnd), so that a range of slow sets does not
  // hold up the others; parts[k] is the run of the k-th range, starting at set starts[k].
  const parts = [];
  const starts = [];
  const done = [];
  // Each part's rows of the results table, read as the part ends (the header is in the first
  // part's table: a part that ends before it waits in `unread`).
  const partRows = [];
  const unread = new Map();
  let header = null;
  const rowsOf = (records) => (header.length ? recordRows(header, records) : []);
  const read = (k, records) => {
    if (k === 0) {
      header = records.shift() ?? [];
      for (const [j, waiting] of unread) partRows[j] = rowsOf(waiting);
      unread.clear();
    }
    if (header === null) unread.set(k, records);
    else partRows[k] = rowsOf(records);
  };
  const reads = [];  // promises of those reads
  const table = `${input.replace(/\.[^.]*$/, "") || input}.csv`;
  let next = 1;  // the first set not yet handed out
  let ended = Infinity;  // the first part that ended the run
  const lane = async () => {
    // A deck without sets is one part: it still writes the files' heads and closing lines.
    while ((next <= total || parts.length === 0) && ended === Infinity && !job.stopped) {
      const k = starts.length;
      const last = rangeEnd(next, total, lanes);
      const range = last >= total ? `${next}:` : `${next}:${last}`;  // the last open-ended
      starts.push(next);
      done.push(0);
      next = Math.max(last, next) + 1;
      const run = runProgram(["--jobs", "1", "--sets", range, "--tables", input],
        { [input]: bytes }, (set) => {
          done[k] = set - starts[k];
          onProgress(done.reduce((a, b) => a + b, 0));
        });
      job.runs.push(run);
      parts[k] = run.promise;
      const part = await run.promise;
      if (part.status === 0) {
        done[k] = Math.max(0, last - starts[k] + 1);  // its banners were told only now and then
        onProgress(done.reduce((a, b) => a + b, 0));
      }
      // Read once the next range is handed out, so that its worker does not wait for this.
      reads[k] = new Promise((resolve) => setTimeout(() => {
        read(k, csvRecords(bytesText(part.files[table] ?? new Uint8Array(0))));
        resolve();
      }, 0));
      if (part.status !== 0) ended = Math.min(ended, k);
    }
  };
  const promise = (async () => {
    try {
      await Promise.all(Array.from({ length: lanes }, lane));
      if (job.stopped) throw new CancelledError();
      const joined = (await Promise.all(parts)).slice(0, ended + 1);
      await Promise.all(reads);
      const rows = partRows.slice(0, ended + 1).flat();
      const files = {};
      joined.forEach((part, k) => {
        for (const [name, content] of Object.entries(part.files)) files[`part.${k + 1}/${name}`] = content;
      });
      const join = runProgram(["--join", ...joined.map((_, k) => `part.${k + 1}`)], files,
        () => {}, true);
      job.runs.push(join);
      return {
        status: joined[joined.length - 1].status,
        rows,
        console: joinBytes(joined.map((part) => part.console)),
        stdout: joinBytes(joined.map((part) => part.stdout)),
        stderr: joinBytes(joined.map((part) => part.stderr)),
        joined: join.promise.then((result) => {
          if (result.status !== 0) {
            throw new Error(`The parts could not be joined: ${bytesText(result.stderr).trim()}`);
          }
          return result.files;
        }),
      };
    } catch (error) {
      cancel();
      throw error;
    }
  })();
  return { promise, cancel, workers: lanes };
}
