#!/usr/bin/python3
"""The page's Design view against the node form's search, as wall times, interleaved REPS times
(default 7) on two questions: qc/kh = 0.3 over L/h 3 to 300 (one root) and hf/h = 0.95 over
h1/h 0 to 1.75 at L/h 10 (a root on the rise and one where the result jitters on the fall).
The page's time is its status line's: from the click on Find to the frame that shows the roots,
the table and the chart (the search's samples table read and drawn included); the
node form's is the whole process `node vantrel.js --jobs 1 --find ...` of the page's command
line, on the same set.
Prints the load first and last, the medians and their ratio, and the node form's start alone
(`--version`: node, the engine's compilation).
usage: bench/design_speed.py WEB_DIR [REPS]   (WEB_DIR from web/build.sh)"""
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
from headless import start_chromium  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

QUESTIONS = {
    "qc/kh = 0.3, L/h 3 to 300": "unknown=L_h&result=qc_kh&from=3&to=300&target=0.3",
    "hf/h = 0.95, h1/h 0 to 1.75": "unknown=h1_h&result=hf_h&from=0&to=1.75&target=0.95",
}
SET = "L_h=10&B_h=1&L1_L=0.5&b_h=1&h1_h=0.5"


def main(work):
    web = pathlib.Path(sys.argv[1]).resolve()
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    print(f"load: {os.getloadavg()}")
    driver = start_chromium(work / "profile", work)
    try:
        for title, question in QUESTIONS.items():
            page, node = [], []
            for _ in range(reps):
                driver.get("about:blank")
                driver.get(f"{web.as_uri()}/index.html#view=design")
                time.sleep(1.5)  # the page starts and warms its workers when it loads
                driver.execute_script(f"location.hash = '#view=design&{question}&{SET}'")
                status = ""
                while not re.search(r"\(([\d.]+) s\)\.$", status):
                    time.sleep(0.05)
                    status = driver.find_element(By.ID, "design-status").text
                page.append(float(re.search(r"\(([\d.]+) s\)\.$", status).group(1)))
                command = driver.find_element(By.ID, "design-command").text.split()[1:]
                # The set of the page's deck at the default settings (the unknown's own value
                # is unused by the search).
                (work / command[-1]).write_text("10 1 0.5 1 0.5\n")
                start = time.perf_counter()
                subprocess.run(["node", str(web / "vantrel.js"), "--jobs", "1", *command], cwd=work,
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                node.append(time.perf_counter() - start)
            p, n = statistics.median(page), statistics.median(node)
            print(f"{title}: page {p:.3f} s, node {n:.3f} s, page / node {p / n:.2f}"
                  f" (page {min(page):.3f} to {max(page):.3f},"
                  f" node {min(node):.3f} to {max(node):.3f})")
    finally:
        driver.quit()
    start = []
    for _ in range(reps):
        begin = time.perf_counter()
        subprocess.run(["node", str(web / "vantrel.js"), "--version"], check=True,
                       stdout=subprocess.DEVNULL)
        start.append(time.perf_counter() - begin)
    print(f"node form's start (--version): {statistics.median(start):.3f} s")
    print(f"load: {os.getloadavg()}")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        main(pathlib.Path(scratch))
