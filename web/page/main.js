// The page: three views of the one engine (one case, a study, a whole input file).
import { setUpCaseView } from "./case_view.js";
import { setUpStudyView } from "./study_view.js";
import { setUpFileView } from "./file_view.js";
import { EXAMPLE_SET, SETTINGS, fromFragment, setLine, settingLines } from "./deck.js";
import { warmUp } from "./runner.js";

function showView(name) {
  for (const button of document.querySelectorAll("nav button")) {
    button.setAttribute("aria-pressed", String(button.dataset.view === name));
  }
  for (const section of document.querySelectorAll(".view")) {
    section.hidden = section.id !== `view-${name}`;
  }
}

function start() {
  if (typeof vantrelEngineSource !== "string" || typeof Worker !== "function") {
    const message = document.getElementById("engine-error");
    message.textContent = "The engine could not be loaded: engine.js is missing beside the page, " +
      "or this browser has no Web Workers.";
    message.hidden = false;
  } else {
    // The example at four levels of h1/h: the three kinds of case, the surfaces and the comparison.
    const settings = Object.fromEntries(SETTINGS.map((s) => [s.letter, s.initial]));
    warmUp(settingLines(settings) +
      ["0.25", "0.5", "0.75", "1"].map((h1_h) => setLine({ ...EXAMPLE_SET, h1_h })).join(""));
  }
  for (const button of document.querySelectorAll("nav button")) {
    button.addEventListener("click", () => showView(button.dataset.view));
  }
  setUpCaseView();
  setUpStudyView();
  setUpFileView();
  const { view } = fromFragment(location.hash);
  if (view === "study" || view === "file") showView(view);
}

start();
