#!/usr/bin/python3
"""The web build's speed against the native program, as whole-process wall times (median of
RUNS, default 5):
1. per integrand sample under node: `node vantrel.js --jobs 1` against `vantrel --jobs 1` on the
   example batch at P 10000 and at P 20000; the difference of the two decks is the time of the
   added samples alone, without start-up;
2. a 1000-set study in headless Chromium (one worker per hardware thread, as the page runs it)
   against `vantrel --jobs N` on the same deck, N the page's worker count. The page's time is the
   one its status line gives: from the click on Run study to the frame that shows the chart and
   the table, with the parts joined and the downloads ready.
usage: bench/web_speed.py NATIVE_VANTREL WEB_DIR [RUNS]   (WEB_DIR from web/build.sh)"""
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
from headless import start_chromium  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def wall(command, cwd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main(work):
    native, web = (pathlib.Path(a).resolve() for a in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    if not (web / "vantrel.js").is_file():
        raise SystemExit(f"{web}/vantrel.js: no web build there (bash web/build.sh {web})")
    batch = (ROOT / "examples" / "batch.in").read_text()
    seconds = {}
    for points in (10000, 20000):
        (work / f"p{points}.in").write_text(f"[P {points}\n{batch}")
        for name, command in (("native", [str(native)]),
                              ("node", ["node", str(web / "vantrel.js")])):
            seconds[name, points] = wall(command + ["--jobs", "1", f"p{points}.in"], work, runs)
            print(f"{name:6} --jobs 1, P {points}: {seconds[name, points]:.3f} s")
    per_sample = ((seconds["node", 20000] - seconds["node", 10000]) /
                  (seconds["native", 20000] - seconds["native", 10000]))
    print(f"per integrand sample, node / native: {per_sample:.2f}")
    print(f"whole run at P 20000, node / native: "
          f"{seconds['node', 20000] / seconds['native', 20000]:.2f}")

    downloads = work / "downloads"
    driver = start_chromium(work / "profile", downloads)
    try:
        page_times = []
        for _ in range(runs):
            driver.get((web / "index.html").as_uri() + "#view=study")
            time.sleep(1)  # the page starts its workers when it loads
            for name, value in (("from", "5"), ("to", "50"), ("count", "250"),
                                ("levels", "0.25 0.5 0.75 1")):
                field = driver.find_element(By.CSS_SELECTOR, f'#study-form [name="{name}"]')
                field.clear()
                field.send_keys(value)
            driver.find_element(By.ID, "study-run").click()
            status = ""
            while " sets in " not in status:
                time.sleep(0.05)
                status = driver.find_element(By.ID, "study-status").text
            # "1000 sets in 1.2 s on 4 workers."
            words = status.split()
            page_times.append(float(words[3]))
            workers = int(words[6])
        # The deck as the page wrote it, from its download link (named after the study).
        link = driver.find_element(By.CSS_SELECTOR, '#study-downloads [data-file$=".in"]')
        deck = downloads / link.get_attribute("data-file")
        link.click()
        while not deck.exists():
            time.sleep(0.05)
        text = deck.read_text()
    finally:
        driver.quit()
    (work / "study.in").write_text(text)
    sets = text.count("\n") - text.count("[") - 1
    native_study = wall([str(native), "--jobs", str(workers), "study.in"], work, runs)
    page = statistics.median(page_times)
    print(f"{sets}-set study: Chromium on {workers} workers {page:.3f} s, "
          f"native --jobs {workers} {native_study:.3f} s, ratio {page / native_study:.2f}")


with tempfile.TemporaryDirectory() as scratch:
    main(pathlib.Path(scratch))
