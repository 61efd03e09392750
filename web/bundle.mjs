// Build helper of web/build.sh. `engine JS WASM`: a script that defines the engine's text and
// its WebAssembly (base64) as strings. `modules ENTRY`: the page's ES modules joined into one classic script (module
// scripts do not load from file://), each module a function scope, imports taken from the
// modules' export objects, in dependency order.
import { readFileSync } from "node:fs";
import { dirname, resolve, relative } from "node:path";

const [mode, file, wasm] = process.argv.slice(2);
if (mode === "engine") {
  process.stdout.write(`var vantrelEngineSource = ${JSON.stringify(readFileSync(file, "utf8"))};\n` +
    `var vantrelEngineWasm = "${readFileSync(wasm).toString("base64")}";\n`);
} else if (mode === "modules") {
  const order = [];
  const seen = new Set();
  const importPattern = /^import\s*\{([^}]*)\}\s*from\s*"(\.[^"]+)";\s*$/gm;
  const visit = (path) => {
    if (seen.has(path)) return;
    seen.add(path);
    const text = readFileSync(path, "utf8");
    for (const match of text.matchAll(importPattern)) visit(resolve(dirname(path), match[2]));
    order.push(path);
  };
  const root = resolve(file);
  visit(root);
  const names = new Map(order.map((path, i) => [path, `module${i}`]));
  let bundle = '"use strict";\n';
  for (const path of order) {
    let text = readFileSync(path, "utf8");
    text = text.replace(importPattern, (_, list, from) => {
      const fields = list.split(",").map((s) => s.trim()).filter(Boolean);
      const bindings = fields.map((field) => field.replace(/\s+as\s+/, ": ")).join(", ");
      return `const { ${bindings} } = ${names.get(resolve(dirname(path), from))};`;
    });
    if (/^\s*import\b/m.test(text)) throw new Error(`${path}: only named imports of ./ modules`);
    const exported = [];
    text = text.replace(/^export\s+(async\s+function|function|const|let|class)\s+([A-Za-z_$][\w$]*)/gm,
      (_, kind, name) => {
        exported.push(name);
        return `${kind} ${name}`;
      });
    bundle += `// ${relative(dirname(root), path)}\nconst ${names.get(path)} = (() => {\n${text}\n` +
      `return { ${exported.join(", ")} };\n})();\n`;
  }
  process.stdout.write(bundle);
} else {
  console.error("usage: bundle.mjs engine JS WASM | modules ENTRY");
  process.exit(2);
}
