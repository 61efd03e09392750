// Build helper of web/build.sh: `engine_script.mjs JS WASM` prints a script that defines the
// engine's text and its WebAssembly (base64) as strings, for a page that cannot fetch its files.
import { readFileSync } from "node:fs";

const [file, wasm] = process.argv.slice(2);
if (!file || !wasm) {
  console.error("usage: engine_script.mjs JS WASM");
  process.exit(2);
}
process.stdout.write(`var vantrelEngineSource = ${JSON.stringify(readFileSync(file, "utf8"))};\n` +
  `var vantrelEngineWasm = "${readFileSync(wasm).toString("base64")}";\n`);
