// The page: three views of the one engine (one case, a study, a whole input file).
import { setUpCaseView } from "./case_view.js";
import { setUpStudyView } from "./study_view.js";
import { setUpFileView } from "./file_view.js";
import { setUpDesignView } from "./design_view.js";
import { DEFAULTS, EXAMPLE_SET, setLine, settingLines } from "./deck.js";
import { bytesText, runProgram, warmUp } from "./runner.js";
import { followAddress } from "./address.js";

function showView(name) {
  for (const button of document.querySelectorAll("nav button")) {
    button.setAttribute("aria-pressed", String(button.dataset.view === name));
  }
  for (const section of document.querySelectorAll(".view")) {
    section.hidden = section.id !== `view-${name}`;
  }
}

/** Printed, the page opens its reports and says when it was printed. */
function setUpPrint() {
  const before = () => {
    for (const details of document.querySelectorAll("details.report")) {
      details.dataset.wasOpen = String(details.open);
      details.open = true;
    }
    document.getElementById("print-date").textContent = `, printed ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC`;
  };
  const after = () => {
    for (const details of document.querySelectorAll("details.report[data-was-open]")) {
      details.open = details.dataset.wasOpen === "true";
      delete details.dataset.wasOpen;
    }
  };
  window.addEventListener("beforeprint", before);
  window.addEventListener("afterprint", after);
  // Also when print is only shown (a preview, an emulated medium).
  matchMedia("print").addEventListener("change", (event) => (event.matches ? before() : after()));
}

function start() {
  const engineLoaded = typeof vantrelEngineSource === "string" && typeof Worker === "function";
  if (!engineLoaded) {
    const message = document.getElementById("engine-error");
    message.textContent = "The engine could not be loaded: engine.js is missing beside the page, " +
      "or this browser has no Web Workers.";
    message.hidden = false;
  } else {
    // The example at four levels of h1/h: the three kinds of case, the surfaces and the comparison.
    warmUp(settingLines(DEFAULTS) +
      ["0.25", "0.5", "0.75", "1"].map((h1_h) => setLine({ ...EXAMPLE_SET, h1_h })).join(""));
    runProgram(["--version"], {}).promise.then((run) => {
      document.getElementById("version").textContent = bytesText(run.stdout).trim();
    }, () => {});
  }
  // A file dropped beside the drop zone is not opened in place of the page.
  for (const type of ["dragover", "drop"]) {
    window.addEventListener(type, (event) => event.preventDefault());
  }
  for (const button of document.querySelectorAll("nav button")) {
    button.addEventListener("click", () => showView(button.dataset.view));
  }
  setUpPrint();
  const views = { case: setUpCaseView(), study: setUpStudyView(), design: setUpDesignView(),
    file: setUpFileView() };
  followAddress(({ view, fields }) => {
    if (!Object.hasOwn(views, view)) return;
    showView(view);
    if (Object.keys(fields).length && engineLoaded) views[view].open(fields);
  });
}

start();
