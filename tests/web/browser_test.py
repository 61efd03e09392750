"""The page in headless Chromium, driven through WebDriver: from file:// and from a local server
on 127.0.0.1 it solves the README's example through the form, runs examples/batch.in through the
file input, runs a study and a design search and shows the messages for a bad field and for
files that are no deck; every result and downloaded file is compared with the native build's
run. Each view, solved, is checked with axe-core (no serious or critical finding) and at a
phone's 360 px (nothing wider); then the faults once found in the page: results under wrong
labels, stale results, the address and the history, the charts' read-out, zoom and export,
print, a missing engine.
usage: browser_test.py NATIVE_VANTREL WEB_DIR [SCREENSHOT.png]
Finds chromium and chromedriver on PATH (or CHROMIUM, CHROMEDRIVER); axe-core is installed from
tests/web/package-lock.json into WEB_DIR's sibling web-test-packages/ with `npm ci`."""
import csv
import functools
import http.server
import io
import json
import math
import os
import pathlib
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty
import unittest
import xml.etree.ElementTree as ElementTree

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from headless import start_chromium

NATIVE = pathlib.Path(sys.argv[1]).resolve()
WEB = pathlib.Path(sys.argv[2]).resolve()
SCREENSHOT = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
EXAMPLE = {"L_h": "10", "B_h": "1", "L1_L": "0.5", "b_h": "1", "h1_h": "0.5"}
CASE_BASE = "case_10_1_0.5_1_0.5"


def native_run(directory, args):
    """Runs the native program in directory; returns (status, stdout, stderr) bytes."""
    done = subprocess.run([str(NATIVE), *args], cwd=directory, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def native_console(directory, args):
    """The console text of the native program as a terminal shows it: both streams in the order
    written, standard output line-buffered, on a pseudo-terminal that changes no byte."""
    main, side = pty.openpty()
    tty.setraw(side)
    done = subprocess.Popen([str(NATIVE), *args], cwd=directory, stdout=side, stderr=side)
    os.close(side)
    text = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the program has ended and closed its side
            break
        if not chunk:
            break
        text += chunk
    os.close(main)
    done.wait()
    return text


def read_csv(data):
    """The rows of a results table, as dicts."""
    return list(csv.DictReader(io.StringIO(data.decode())))


def same_files(test, page, native):
    """The page's files ({name: bytes}) are the native run's, byte for byte, but for the rows of
    the comparison case in the free-surface table, whose sin, cos and asin come from each
    platform's C library: those within 1e-12. The run record tells what the native run's does:
    the files by name (and, but for that table, size and SHA-256), the counts, the status and how
    the run ended (its command line is the join's, or the page's)."""
    test.assertEqual(sorted(page), sorted(native))
    for name, content in page.items():
        if name.endswith(".surfaces.csv"):
            ours, theirs = read_csv(content), read_csv(native[name])
            test.assertEqual(len(ours), len(theirs), name)
            for a, b in zip(ours, theirs):
                if a["table"] == "no_drain":
                    test.assertAlmostEqual(float(a["one_minus_y_h"]), float(b["one_minus_y_h"]),
                                           delta=1e-12)
                    a["one_minus_y_h"] = b["one_minus_y_h"]
                test.assertEqual(a, b, name)
        elif name.endswith(".run.json"):
            ours, theirs = json.loads(content), json.loads(native[name])
            for record in (ours, theirs):
                for entry in record["files"]:
                    if entry["role"] == "surfaces":
                        del entry["size"], entry["sha256"]
            for key in ("files", "sets", "status", "ended", "input", "end_of_input"):
                test.assertEqual(ours[key], theirs[key], key)
        else:
            test.assertEqual(content, native[name], name)


def native_files(directory, input_name):
    """The files of a native run in directory, by name, but for its input."""
    return {p.name: p.read_bytes() for p in directory.iterdir() if p.name != input_name}


def axe_source():
    """axe-core's script, installed from the pinned lock once per build tree."""
    packages = WEB.parent / "web-test-packages"
    script = packages / "node_modules" / "axe-core" / "axe.min.js"
    lock = (HERE / "package-lock.json").read_bytes()
    if not script.exists() or (packages / "package-lock.json").read_bytes() != lock:
        packages.mkdir(exist_ok=True)
        for name in ("package.json", "package-lock.json"):
            shutil.copy(HERE / name, packages / name)
        subprocess.run(["npm", "ci", "--prefer-offline", "--no-audit", "--no-fund"], cwd=packages,
                       check=True, stdout=subprocess.DEVNULL)
    return script.read_text()


def contrast_on_white(colour):
    """The contrast ratio of #rrggbb on white."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 1.05 / (0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b) + 0.05)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requested.append(self.path)
        super().do_GET()


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.axe = axe_source()
        cls.scratch = pathlib.Path(tempfile.mkdtemp())
        cls.downloads = cls.scratch / "downloads"
        cls.downloads.mkdir()
        cls.driver = start_chromium(cls.scratch / "profile", cls.downloads)
        handler = functools.partial(QuietHandler, directory=str(WEB))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        cls.server.requested = []
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def tearDown(self):
        # Nothing the page did was refused by its content security policy or thrown.
        errors = [entry["message"] for entry in self.driver.get_log("browser")
                  if entry["level"] == "SEVERE" and "favicon" not in entry["message"]]
        self.assertEqual(errors, [])

    # ---- helpers ----
    def open(self, origin, fragment="", folder=WEB):
        url = ((folder / "index.html").as_uri() if origin == "file"
               else f"http://127.0.0.1:{self.server.server_port}/index.html")
        self.driver.get("about:blank")
        self.driver.get(url + fragment)
        self.wait(lambda: self.js("return document.readyState") == "complete", "the page")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, what, seconds=120):
        end = time.time() + seconds
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}")

    def text(self, element_id):
        """An element's textContent, every byte as the page holds it."""
        return self.js("return document.getElementById(arguments[0]).textContent", element_id)

    def view(self, name):
        self.driver.find_element(By.CSS_SELECTOR, f'nav [data-view="{name}"]').click()

    def download(self, link):
        """Clicks a download link or button; returns the bytes saved."""
        name = link.get_attribute("data-file")
        target = self.downloads / name
        if target.exists():
            target.unlink()
        link.click()
        self.wait(lambda: target.exists() and not list(self.downloads.glob("*.crdownload")),
                  f"the download of {name}", 20)
        return target.read_bytes()

    def downloads_in(self, container_id):
        links = self.driver.find_elements(By.CSS_SELECTOR, f"#{container_id} a")
        return {link.get_attribute("data-file"): self.download(link) for link in links}

    def fill(self, form_id, values):
        for name, value in values.items():
            field = self.driver.find_element(By.CSS_SELECTOR, f'#{form_id} [name="{name}"]')
            if field.tag_name == "select":
                self.js("arguments[0].value = arguments[1];"
                        "arguments[0].dispatchEvent(new Event('change', {bubbles: true}))",
                        field, value)
            else:
                field.clear()
                field.send_keys(value)

    def find(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def shown(self, selector):
        """Whether any element that selector picks is laid out."""
        return self.js("return [...document.querySelectorAll(arguments[0])]"
                       ".some(e => e.getClientRects().length)", selector)

    def cell(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'[data-result="{name}"]').text

    def solve(self, values=None):
        if values:
            self.fill("case-form", values)
        before = self.text("case-status")
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: self.text("case-status").startswith(("Solved", "The set failed"))
                  and self.text("case-status") != before, "the case")

    def run_study(self, values=None):
        if values:
            self.fill("study-form", values)
        self.driver.find_element(By.ID, "study-run").click()
        self.wait(lambda: self.study_done(), "the study")

    def study_done(self):
        """Whether the study shows its results and its files are joined."""
        said = self.text("study-status")
        return " sets in " in said and "Joining" not in said

    def table(self, selector):
        return self.js("return [...document.querySelectorAll(arguments[0] + ' tr')]"
                       ".map(row => [...row.cells].map(cell => cell.textContent))", selector)

    def check_view(self, name):
        """axe-core finds nothing serious or critical in the view as it is; at a phone's 360 px
        nothing is wider than the screen and no text of a chart is below 11 px."""
        findings = self.driver.execute_async_script(
            self.axe + "\nconst done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations'], preload: false})"
            ".then(r => done(r.violations"
            ".filter(v => v.impact === 'serious' || v.impact === 'critical')"
            ".map(v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))));")
        self.assertEqual(findings, [], f"axe-core in the {name} view")
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
        try:
            time.sleep(0.4)  # the charts follow their box's width
            width = self.js("return document.documentElement.scrollWidth")
            self.assertLessEqual(width, 360, f"the {name} view at 360 px")
            smallest = self.js(
                "return Math.min(99, ...[...document.querySelectorAll("
                "'.view:not([hidden]) .chart *')].filter(e => [...e.childNodes].some("
                "n => n.nodeType === 3 && n.textContent.trim()))"
                ".map(e => parseFloat(getComputedStyle(e).fontSize)))")
            self.assertGreaterEqual(smallest, 11, f"chart text in the {name} view")
            # The canvas is drawn at the size it is shown, its text at the size it was set.
            scaled = self.js(
                "return [...document.querySelectorAll('.view:not([hidden]) .chart canvas')]"
                ".filter(c => Math.abs(c.width / devicePixelRatio - c.clientWidth) > 1).length")
            self.assertEqual(scaled, 0, f"charts drawn to scale in the {name} view")
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    # ---- the views ----
    def solve_example(self, origin):
        self.open(origin)
        self.fill("case-form", EXAMPLE)
        # From the keyboard: the focus stays on Solve and the results are announced.
        self.driver.find_element(By.ID, "solve").send_keys(Keys.ENTER)
        self.wait(lambda: self.text("case-status").startswith("Solved"), "the results")
        self.assertEqual(self.js("return document.activeElement.id"), "solve")
        self.assertEqual(self.find("#case-status").get_attribute("role"), "status")
        files = self.downloads_in("case-downloads")
        self.assertEqual(sorted(files), [f"{CASE_BASE}.{ext}" for ext in (
            "csv", "dat", "fs", "in", "out", "surfaces.csv")])
        work = self.scratch / f"case-{origin}"
        work.mkdir()
        (work / f"{CASE_BASE}.in").write_bytes(files[f"{CASE_BASE}.in"])
        self.assertEqual(native_run(work, ["--tables", f"{CASE_BASE}.in"])[0], 0)
        native = native_files(work, f"{CASE_BASE}.in")
        del native[f"{CASE_BASE}.run.json"]
        same_files(self, {n: b for n, b in files.items() if not n.endswith(".in")}, native)
        # The results as the table holds them, at full precision: the data line's at 6 digits.
        row = read_csv(files[f"{CASE_BASE}.csv"])[0]
        data = (work / f"{CASE_BASE}.dat").read_text().splitlines()[1].split()
        for name, column in (("qc_kh", 6), ("qci_kh", 7), ("hf_h", 8), ("qd_kh", 9)):
            self.assertEqual(self.cell(name), row[name], name)
            self.assertEqual(f"{float(self.cell(name)):.6g}", f"{float(data[column]):.6g}", name)
            self.assertIn(f"{name.replace('_', '/')} = {row[name]}", self.text("case-status"))
        self.assertEqual(self.cell("case"), "CE")
        self.assertEqual(self.cell("passes"), "4")
        # The chart's data table: every point of the free-surface table, both surfaces.
        surface = [[r["x_L"], r["one_minus_y_h"]] for r in
                   read_csv(files[f"{CASE_BASE}.surfaces.csv"])]
        rows = self.table("#case-chart .chart-data tbody")
        self.assertEqual([[x, y] for _, x, y in rows], surface)
        self.assertEqual({series for series, _, _ in rows},
                         {"CDE and GHI", "without intermediate drain"})
        self.check_view("case")
        # The address holds the case: opening it again solves the same set.
        fragment = self.js("return location.hash")
        self.assertIn("L1_L=0.5", fragment)
        self.open(origin, fragment)
        self.wait(lambda: self.cell("qd_kh") == row["qd_kh"], "the case from the address")

    def study(self, origin):
        self.open(origin)
        self.view("study")
        self.run_study({"sweep": "L_h", "from": "5", "to": "50", "count": "30", "steps": "log",
                        "level": "h1_h", "levels": "0.25 0.5 0.75 1", "P": "100"})
        base = "study_L_h_5-50_h1_h"
        files = self.downloads_in("study-downloads")
        work = self.scratch / f"study-{origin}"
        work.mkdir()
        (work / f"{base}.in").write_bytes(files[f"{base}.in"])
        status, stdout, stderr = native_run(work, ["--tables", f"{base}.in"])
        self.assertEqual(status, 0)
        # The parts of the workers, joined by the program, are the whole run's files.
        same_files(self, {n: b for n, b in files.items() if n.startswith(f"{base}.")},
                   {**native_files(work, ""), f"{base}.in": files[f"{base}.in"]})
        self.assertEqual(files[f"{base}_stdout.txt"], stdout)
        self.assertEqual(files[f"{base}_stderr.txt"], stderr)
        rows = [line.split() for line in (work / f"{base}.dat").read_text().splitlines()[1:]]
        self.assertEqual(len(rows), 120)
        # The table: a row per set with its results from the results table, every row in the
        # accessibility tree, scrolled into view or not.
        table = self.table("#study-table tbody")
        self.assertEqual([[cells[0], *cells[3:7]] for cells in table],
                         [[r["set"], r["qc_kh"], r["qci_kh"], r["hf_h"], r["qd_kh"]]
                          for r in read_csv(files[f"{base}.csv"])])
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        self.assertEqual(sum(1 for n in tree if n.get("role", {}).get("value") == "row"
                             and not n.get("ignored")), 1 + len(rows))
        # The chart by keyboard: the first and last point of the first level.
        plot = self.driver.find_element(By.CSS_SELECTOR, "#study-chart .chart-plot")
        plot.send_keys(Keys.HOME)

        def readout():
            return self.find("#study-chart .chart-readout").text
        self.assertIn(f"L/h = {rows[0][1]}, qc/kh = {table[0][3]}, set 1", readout())
        plot.send_keys(Keys.END)
        self.assertIn(f"qc/kh = {table[29][3]}, set 30", readout())
        plot.send_keys(Keys.ARROW_DOWN)  # the next level, at the same L/h
        self.assertIn(f"qc/kh = {table[59][3]}, set 60", readout())
        self.check_view("study")
        # The address holds the study: opening it again runs it again.
        fragment = self.js("return location.hash")
        self.open(origin, fragment)
        self.wait(lambda: self.study_done(), "the study from the address")
        self.assertEqual(len(self.table("#study-table tbody")), len(rows))

    def test_one_case_from_a_folder(self):
        self.solve_example("file")

    def test_one_case_from_a_server(self):
        self.server.requested.clear()
        self.solve_example("http")
        self.assertEqual(sorted(set(self.server.requested)),
                         ["/engine.js", "/index.html", "/page.js", "/style.css"])

    def test_error_estimate(self):
        """Estimate the error: each result's estimated error is the native --error-estimate's,
        hf/h of the set on its jittery fall is flagged beside it, the smooth set has no flag,
        and a plain Solve takes the estimate away."""
        self.open("file")
        for h1_h, flagged in (("1.65", ["hf_h", "qd_kh"]), ("0.5", [])):
            values = dict(EXAMPLE, h1_h=h1_h)
            self.fill("case-form", values)
            self.find("#case-estimate").click()
            self.wait(lambda: "Errors estimated" in self.text("case-status"), "the estimate")
            work = self.scratch / f"estimate-{h1_h}"
            work.mkdir()
            (work / "case.in").write_text(" ".join(values.values()) + "\n")
            native_run(work, ["--error-estimate", "case.in"])
            row = read_csv((work / "case.errors.csv").read_bytes())[0]
            for name in ("qc_kh", "qci_kh", "hf_h", "qd_kh"):
                beside = self.find(f'[data-estimate="{name}"]').text
                self.assertIn(f"Estimated error: {row[name + '_error']}.", beside)
                self.assertEqual("changes from one input to the next by more than its printed "
                                 "digits: see the accuracy notes" in beside, name in flagged)
                self.assertEqual(row[name + "_jitter"], "true" if name in flagged else "false")
            self.assertIn("case_" + "_".join(values.values()) + ".errors.csv",
                          self.downloads_in("case-downloads"))
            if flagged:
                self.check_view("case")
        self.solve()
        self.assertFalse(self.shown("[data-estimate]"))
        self.assertNotIn("Errors estimated", self.text("case-status"))

    def test_study_from_a_folder(self):
        self.study("file")

    def test_study_from_a_server(self):
        self.study("http")

    def test_run_a_file(self):
        """A file runs on every worker, split into --sets ranges and joined by the program: its
        console text and files are the native run's, and its sets are charted and tabled."""
        self.open("file")
        self.view("file")
        # The file input is reached and opened from the keyboard.
        field = self.driver.find_element(By.ID, "file-input")
        self.js("arguments[0].focus()", field)
        self.assertEqual(self.js("return document.activeElement.id"), "file-input")
        self.assertNotEqual(self.js("return getComputedStyle(arguments[0]).visibility", field),
                            "hidden")
        # A deck of a few hundred sets among settings, comments and rejected lines, with sets
        # that fail and tell so on standard error.
        deck = self.scratch / "random.in"
        deck.write_bytes(subprocess.run([sys.executable, str(HERE / "random_deck.py"), "7", "300"],
                                        capture_output=True, check=True).stdout)
        for path in (ROOT / "examples/batch.in", deck):
            with self.subTest(deck=path.name):
                stem = path.stem
                self.js("document.getElementById('file-status').textContent = ''")
                field.send_keys(str(path))
                self.wait(lambda: "finished" in self.text("file-status"), f"the run of {path.name}")
                files = self.downloads_in("file-downloads")
                work = self.scratch / f"file-{stem}"
                work.mkdir()
                shutil.copy(path, work)
                status, stdout, stderr = native_run(work, ["--tables", path.name])
                self.assertIn(f"status {status}", self.text("file-status"))
                same_files(self, {n: b for n, b in files.items() if n != f"{stem}_console.txt"},
                           native_files(work, path.name))
                self.assertGreater(len(json.loads(files[f"{stem}.run.json"])["parts"]), 1)
                console = native_console(work, [path.name])
                self.assertEqual(files[f"{stem}_console.txt"], console)
                # The console as a terminal shows it: the closing bell rings, it prints nothing.
                self.assertEqual(self.text("file-console"),
                                 console.decode("latin-1").replace("\a", ""))
                # The sets in the table and on the chart, from the results table.
                rows = read_csv(files[f"{stem}.csv"])
                table = self.table("#file-table tbody")
                self.assertEqual([[cells[0], cells[6], cells[10], cells[11]] for cells in table],
                                 [[r["set"], r["qc_kh"], r["case"], r["passes"]] for r in rows])
                failed = sum(r["failed"] != "0" for r in rows)
                self.assertEqual(self.find("#file-chart .chart-title").text, "qc/kh of each set")
                if failed:
                    self.assertIn(f"{failed} failed set", self.find("#file-chart .chart-note").text)
        self.assertGreater(failed, 0, "the deck has failing sets")
        self.assertGreater(len(stderr), 0)
        self.check_view("file")
        # A file dropped beside the drop zone is not opened in place of the page.
        refused = self.js(
            "const data = new DataTransfer(); data.items.add(new File(['10 1 0.5 1 0.5'], 'x.in'));"
            "return ['dragover', 'drop'].map(type => !document.body.dispatchEvent(new DragEvent("
            "type, {dataTransfer: data, bubbles: true, cancelable: true})))")
        self.assertEqual(refused, [True, True])

    def test_files_that_are_no_deck(self):
        self.open("file")
        self.view("file")
        cases = {"binary.in": (NATIVE.read_bytes()[:4096], "binary data"),
                 "utf16.in": ("10 1 0.5 1 0.5\n".encode("utf-16"), "UTF-16")}
        with open(self.scratch / "large.in", "wb") as large:
            large.truncate(65 * 1024 * 1024)  # sparse: the page must refuse it unread
        cases["large.in"] = (None, "too large")
        for name, (content, message) in cases.items():
            path = self.scratch / name
            if content is not None:
                path.write_bytes(content)
            self.driver.find_element(By.ID, "file-input").send_keys(str(path))
            self.wait(lambda: message in self.text("file-error"), f"the message for {name}", 20)

    def test_bad_field(self):
        def message(name):
            return self.find(f'#case-form [data-error-for="{name}"]').text

        self.open("file")
        self.fill("case-form", {"L1_L": "1", "P": "x"})
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: message("L1_L"), "the message beside L1/L", 10)
        self.assertEqual(message("L1_L"), "0 < L1/L < 1")
        self.assertEqual(message("P"), "not a whole number from −32767 to 32767")
        self.assertEqual(message("L_h"), "")
        self.assertEqual(self.text("case-status"), "Correct the marked fields.")
        # Levels given twice would draw one series of two: refused.
        self.view("study")
        self.fill("study-form", {"levels": "0.5 0.25 .5"})
        self.driver.find_element(By.ID, "study-run").click()
        self.wait(lambda: self.text("study-status") == "Correct the marked fields.",
                  "the refusal", 10)
        self.assertEqual(self.find('#study-form [data-error-for="levels"]').text,
                         "0.5 and .5 are one level")

    def test_commas_refused(self):
        """A decimal comma is refused with a message that says to write a point, in every field
        and in the levels, which were split into 0 and 5 at the comma and charted."""
        self.open("file")
        for view, name, text, error_for, message in (
                ("case", "L1_L", "0,25", "L1_L", "write 0.25 with a point"),
                ("case", "A", "0,001", "A", "write 0.001 with a point"),
                ("case", "P", "1,000", "P", "write 1000 without the comma"),
                ("study", "levels", "0,5", "levels", "write 0.5 with a point"),
                ("study", "levels", "0.25,0.5", "levels",
                 "separate the levels with blanks or semicolons"),
                ("study", "from", "0,5", "sweep", "From: write 0.5 with a point")):
            with self.subTest(view=view, name=name, text=text):
                self.view(view)
                form = f"{view}-form"
                field = self.find(f'#{form} [name="{name}"]')
                before = field.get_attribute("value")
                self.fill(form, {name: text})
                self.find("#solve" if view == "case" else "#study-run").click()
                beside = self.find(f'#{form} [data-error-for="{error_for}"]')
                self.wait(lambda: message in beside.text, f"the message for {text}", 10)
                self.assertEqual(self.text(f"{view}-status"), "Correct the marked fields.")
                self.fill(form, {name: before})

    def test_fields_as_the_reader_reads_them(self):
        """Each field takes what the program's reader takes in its place: every bound that
        --describe gives, the doubles beside it, and texts at the edge of the notation, judged
        by the native reader (--check) on a deck with the text in the field's place."""
        description = json.loads(native_run(self.scratch, ["--describe"])[1])
        example = " ".join(EXAMPLE.values())

        def beside(value):
            return [math.nextafter(value, -math.inf), value, math.nextafter(value, math.inf)]

        # (field, text, deck, named): with `named`, the field is refused when the reader rejects
        # the set at it (a bound of L/h may leave b/h outside its own); otherwise when the deck is
        # not read as written: the one set with the example's other values, no warning, nothing
        # clamped or rejected.
        cases = []
        for ratio in description["ratios"]:
            values = EXAMPLE.copy()
            # b/h's bound of the example: L/h - L1/h, L1/h = L1/L * L/h.
            top = (ratio["max"] if ratio["max"] is not None
                   else float(values["L_h"]) - float(values["L1_L"]) * float(values["L_h"]))
            for value in beside(ratio["min"]) + beside(top):
                values[ratio["name"]] = repr(value)
                cases.append((ratio["name"], repr(value), " ".join(values.values()) + "\n", True))
        for setting in description["settings"]:
            integer = setting["kind"] == "integer"
            bounds = ([setting["min"], setting["max"]] if setting["outside"] == "clamp"
                      else [description["integer_min"], description["integer_max"]])
            for bound in bounds:
                for value in ([bound - 1, bound, bound + 1] if integer else beside(bound)):
                    text = str(value) if integer else repr(value)
                    deck = f"[{setting['letter']} {text}\n{example}\n"
                    cases.append((setting["letter"], text, deck, False))
        for text in ("5.", ".5", "+.5e-3", "1e", "1e+", "1e400", "-1e-400", "inf", "nan", "- 1",
                     "1.5abc", "1 2", "1/2", "1;2", "0,25", "0x10", ""):
            cases.append(("B_h", text, f"10 {text} 0.5 1 0.5\n", False))
        for text in ("0x1F4", "0X1f4", "0764", "08", "0x", "-0x10", "500.", "5e2", "1/2", "32767",
                     "99999", "0,5", ""):
            cases.append(("P", text, f"[P {text}\n{example}\n", False))

        self.open("file")
        for field, text, deck, named in cases:
            with self.subTest(field=field, text=text):
                (self.scratch / "one.in").write_text(deck)
                events = [json.loads(line) for line in
                          native_run(self.scratch, ["--check", "one.in"])[1].splitlines()]
                kinds = [event["kind"] for event in events]
                taken = (not any(event.get("name") == field for event in events
                                 if event["kind"] == "rejected") if named else
                         kinds.count("set") == 1 and "rejected" not in kinds
                         and "warning" not in kinds
                         and not any(event.get("clamped") for event in events)
                         and [event[n] for event in events if event["kind"] == "set"
                              for n in EXAMPLE if n != field]
                         == [float(v) for n, v in EXAMPLE.items() if n != field])
                invalid, message = self.driver.execute_async_script(
                    "const [field, text, done] = arguments;"
                    "document.getElementById('case-reset').click();"
                    "field.removeAttribute('aria-invalid');"
                    "field.value = text; field.dispatchEvent(new Event('change', {bubbles: true}));"
                    "const wait = () => field.hasAttribute('aria-invalid') ? done(["
                    "  field.getAttribute('aria-invalid'), document.querySelector("
                    "  `#case-form [data-error-for=\"${field.name}\"]`).textContent])"
                    "  : setTimeout(wait, 10);"
                    "wait();", self.find(f'#case-form [name="{field}"]'), text)
                self.assertEqual(invalid, "false" if taken else "true", (message, deck, events))
                self.assertEqual(message == "", taken, message)

    def test_fields_explained(self):
        """Each ratio, setting and result has its meaning and bounds beside its field, as the
        program describes them; the settings start at its defaults."""
        description = json.loads(native_run(self.scratch, ["--describe"])[1])
        self.open("file")

        def help_text(name):
            field = self.find(f'#case-form [name="{name}"]')
            ids = (field.get_attribute("aria-describedby") or "").split()
            return " ".join(self.text(i) for i in ids)

        for ratio in description["ratios"]:
            text = help_text(ratio["name"])
            self.assertIn(ratio["meaning"], text)
            self.assertIn(f"{ratio['label']} {'≤' if ratio['max_included'] else '<'}", text)
        self.assertIn("b/h ≤ L/h − L1/h", help_text("b_h"))
        for setting in description["settings"]:
            self.assertIn(setting["meaning"], help_text(setting["letter"]))
            value = self.find(f'#case-form [name="{setting["letter"]}"]').get_attribute("value")
            self.assertEqual(float(value), setting["default"], setting["letter"])
        self.assertIn("1e-14 to 0.5", help_text("A"))
        self.assertIn("2 to 10000", help_text("I"))
        # The accuracy note's figures were measured at the defaults it names.
        defaults = {s["letter"]: s["default"] for s in description["settings"]}
        for letter in "ASP":
            self.assertIn(f"{letter} {defaults[letter]}", self.text("accuracy-note"))
        results = [r for r in description["results"] if r["group"] == "result"]
        rows = {row[0]: row[2] for row in self.table("#case-results table.results")}
        for result in results:
            self.assertEqual(rows[result["label"]], result["meaning"])
        self.view("study")
        self.assertEqual([o.text for o in self.driver.find_elements(
            By.CSS_SELECTOR, '#study-form [name="result"] option')], [r["label"] for r in results])
        self.fill("study-form", {"result": "hf_h"})
        self.assertIn(results[2]["meaning"], self.text("study-result-help"))

    def test_failures(self):
        """A set that fails shows the solver's message; a study whose every set fails says so and
        shows no numbers for them; Cancel ends a long run."""
        self.open("file")
        self.solve({**EXAMPLE, "I": "2"})
        self.assertIn("Iterations already performed", self.text("case-failure"))
        self.assertEqual(self.cell("qc_kh"), "—")

        self.view("study")
        self.run_study({"count": "5", "levels": "0.5", "I": "2"})
        self.assertIn("Every set of the study failed", self.text("study-chart"))
        self.assertEqual({tuple(cells[3:7]) for cells in self.table("#study-table tbody")},
                         {("",) * 4})
        files = self.downloads_in("study-downloads")
        rows = read_csv(files["study_L_h_5-50_h1_h.csv"])
        self.assertEqual([[r[n] for n in ("qc_kh", "qci_kh", "hf_h", "qd_kh", "failed")]
                          for r in rows], [["", "", "", "", "1"]] * 5)
        self.check_view("study")

        self.fill("study-form", {"count": "2000", "levels": "0.5 1", "I": "100", "P": "5000"})
        self.driver.find_element(By.ID, "study-run").click()
        self.driver.find_element(By.ID, "study-cancel").click()
        self.wait(lambda: self.text("study-status") == "Cancelled.", "the cancelled study", 5)
        self.assertEqual(self.js("return document.activeElement.id"), "study-run")

        self.view("case")
        self.fill("case-form", {"I": "100", "P": "30000", "N": "20000"})
        self.driver.find_element(By.ID, "solve").click()
        self.driver.find_element(By.ID, "case-cancel").click()
        self.wait(lambda: self.text("case-status") == "Cancelled.", "the cancelled run", 5)
        self.assertTrue(self.driver.find_element(By.ID, "solve").is_enabled())

    def test_long_study_table_read_whole(self):
        """Every row of a study longer than a page is reached by a screen reader: the rows of the
        page shown are all in the accessibility tree (rows out of view once were not), and the
        pages reach the last set."""
        self.open("file")
        self.view("study")
        self.run_study({"from": "5", "to": "50", "count": "2500", "levels": "0.5", "P": "20",
                        "N": "2", "F": "0", "W": "0"})

        def rows_shown():
            """The table's rows in the document, and those of them in the accessibility tree."""
            in_document = len(self.table("#study-table"))
            tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            in_tree = sum(1 for n in tree if n.get("role", {}).get("value") == "row"
                          and not n.get("ignored"))
            return in_document, in_tree

        first, last = [], []
        for rows in (first, last):
            in_document, in_tree = rows_shown()
            self.assertEqual(in_tree, in_document)
            rows.extend(self.table("#study-table tbody"))
            next_rows = self.find('.pager [data-page="1"]')
            while next_rows.is_enabled():
                next_rows.click()
        self.assertEqual(first[0][0], "1")
        self.assertEqual(last[-1][0], "2500")
        self.assertIn("of 2500", self.find("#study-table caption").text)
        self.check_view("study")

    def test_results_under_the_labels_they_were_solved_with(self):
        """A study changed while it runs is shown as it was started; the result shown is switched
        without solving again."""
        self.open("file")
        self.view("study")
        self.fill("study-form", {"sweep": "L_h", "from": "5", "to": "50", "count": "200",
                                 "steps": "log", "level": "h1_h", "levels": "0.25 0.5", "P": "100"})
        # Changed at once, while the study runs.
        self.js("document.getElementById('study-run').click(); const form = arguments[0];"
                "for (const [name, value] of Object.entries(arguments[1])) {"
                "  form.elements[name].value = value;"
                "  form.elements[name].dispatchEvent(new Event('change', {bubbles: true})); }",
                self.driver.find_element(By.ID, "study-form"),
                {"sweep": "B_h", "level": "L1_L", "levels": "0.3 0.6", "steps": "linear"})
        self.assertIn("Solving", self.text("study-status"))
        self.wait(lambda: self.study_done(), "the study")
        self.assertEqual(self.find("#study-chart .chart-title").text, "qc/kh against L/h")
        legend = self.driver.find_elements(By.CSS_SELECTOR, "#study-chart .chart-legend li")
        self.assertEqual([li.text for li in legend], ["h1/h = 0.25", "h1/h = 0.5"])
        self.assertEqual(self.table("#study-table thead")[0][:3], ["Set", "h1/h", "L/h"])
        self.assertTrue(self.driver.find_element(By.ID, "study-stale").is_displayed())
        self.fill("study-form",
                  {"sweep": "L_h", "level": "h1_h", "levels": "0.25 0.5", "steps": "log"})
        self.assertFalse(self.driver.find_element(By.ID, "study-stale").is_displayed())
        files = self.downloads_in("study-downloads")
        rows = read_csv(files["study_L_h_5-50_h1_h.csv"])
        self.assertEqual({r["h1_h"] for r in rows}, {"0.25", "0.5"})
        self.assertEqual(float(rows[0]["L_h"]), 5)
        # Another result: the chart is drawn again from the same sets, no worker runs.
        self.js("window.posted = 0; const post = Worker.prototype.postMessage;"
                "Worker.prototype.postMessage = function (...a) {"
                "  window.posted++; return post.apply(this, a); }")
        self.fill("study-form", {"result": "qd_kh"})
        self.wait(lambda: self.find("#study-chart .chart-title").text == "qd/kh against L/h",
                  "the chart of qd/kh", 5)
        self.assertEqual(self.js("return window.posted"), 0)
        self.assertIn("result=qd_kh", self.js("return location.hash"))
        self.assertFalse(self.driver.find_element(By.ID, "study-stale").is_displayed())

    def find_design(self, values):
        self.fill("design-form", values)
        # The status of the search before may read the same.
        self.js("document.getElementById('design-status').textContent = ''")
        self.find("#design-run").click()
        self.wait(lambda: self.text("design-status") not in ("", "Searching…"), "the search")
        return self.text("design-status")

    def design_rows(self):
        return [[cell.strip() for cell in row]
                for row in self.table("#design-table tbody")]

    def test_design(self):
        """The search of one root gives the native program's find and samples tables byte for
        byte, in ratios and in metres, and draws its curve from the samples; its link finds it
        again; the results in units; a malformed target gets the engine's message beside its
        field."""
        self.open("file")
        self.view("design")
        base = "design_L_h_qc_kh"
        fixed = {name: value for name, value in EXAMPLE.items() if name != "L_h"}
        status = self.find_design({"unknown": "L_h", "result": "qc_kh", "from": "3", "to": "300",
                                   "target": "0.3", **fixed})
        self.assertRegex(status, r"^1 root: L/h = 18\.43")
        self.assertEqual(self.find("#design-status").get_attribute("role"), "status")
        files = self.downloads_in("design-downloads")
        command = self.text("design-command").split()
        self.assertEqual(command, ["vantrel", "--find", "L_h=3:300", "--target", "qc_kh=0.3",
                                   "--tolerance", "1e-6", f"{base}.in"])
        work = self.scratch / "design"
        work.mkdir()
        (work / f"{base}.in").write_bytes(files[f"{base}.in"])
        self.assertEqual(native_run(work, command[1:])[0], 0)
        table = (work / f"{base}.find.csv").read_bytes()
        self.assertEqual(files[f"{base}.find.csv"], table)
        samples = (work / f"{base}.samples.csv").read_bytes()
        self.assertEqual(files[f"{base}.samples.csv"], samples)
        # The same roots as the set given alone, with the default settings.
        (work / "alone.in").write_text(" ".join(EXAMPLE.values()) + "\n")
        native_run(work, [*command[1:-1], "alone.in"])
        root = next(csv.DictReader(io.StringIO(table.decode())))
        alone = next(csv.DictReader(io.StringIO((work / "alone.find.csv").read_text())))
        self.assertEqual({**root, "line": ""}, {**alone, "line": ""})
        rows = self.design_rows()
        self.assertEqual(rows[0][:2], ["root", root["L_h"]])
        # The chart: the search's 65 samples from its samples table, the target's line, the
        # root on it.
        series = {}
        for name, x, y in self.table("#design-chart .chart-data tbody"):
            series.setdefault(name, []).append((x, y))
        self.assertEqual(series["qc/kh at the samples"],
                         [(row["L_h"], row["qc_kh"]) for row in
                          csv.DictReader(io.StringIO(samples.decode()))])
        self.assertEqual(len(series["qc/kh at the samples"]), 65)
        self.assertEqual({y for _, y in series["target qc/kh = 0.3"]}, {"0.3"})
        self.assertEqual(series[f"root at L/h = {root['L_h']}"], [(root["L_h"], root["qc_kh"])])
        self.check_view("design")
        # The link finds the same root.
        fragment = self.js("return location.hash")
        self.open("file", fragment)
        self.wait(lambda: self.text("design-status").startswith("1 root"), "the search of the link")
        self.assertEqual(self.design_rows(), rows)
        # In metres, h = 2 m and k = 24 cm/h (5.76 m/day): L from 6 to 600 m and qc = 3.456 m3/day
        # per m are the same ratios, so the same table; L and the discharges in units beside them.
        self.find_design({"lengths": "m", "h": "2", "k": "24", "k_unit": "cm/h", "from": "6",
                          "to": "600", "target": "3.456"})
        self.assertEqual(self.downloads_in("design-downloads")[f"{base}.find.csv"], table)
        header = self.table("#design-table thead")[0]
        cells = dict(zip(header, self.design_rows()[0]))
        self.assertEqual(float(cells["L (m)"]), float(f"{2 * float(root['L_h']):.6g}"))
        discharge = float(root["qc_kh"]) * 5.76 * 2
        self.assertEqual(float(cells["qc (m3/day per m of drain)"]), float(f"{discharge:.6g}"))
        self.assertEqual(float(cells["qc (ft3/day per ft of drain)"]),
                         float(f"{discharge / 0.3048 ** 2:.6g}"))
        # A malformed target: the engine's own message.
        self.fill("design-form", {"lengths": "ratio"})
        status = self.find_design({"target": "0.3x"})
        expected = native_run(work, ["--find", "L_h=3:300", "--target", "qc_kh=0.3x",
                                     f"{base}.in"])
        self.assertEqual(expected[0], 2)
        self.assertEqual(status, expected[2].decode().strip())
        self.assertEqual(self.find('#design-form [data-error-for="target"]').text, status)
        self.assertTrue(self.find("#design-stale").is_displayed())

    def test_stale_results(self):
        """Results whose fields were changed since, or whose new fields are wrong, are marked and
        their downloads disabled until solved again."""
        for view, edit, submit in (
                ("case", {"L_h": "12"}, False),
                ("case", {"L_h": "x"}, True),
                ("study", {"levels": "0.25"}, False),
                ("study", {"P": "3"}, True)):
            with self.subTest(view=view, edit=edit, submit=submit):
                self.open("file")
                self.view(view)
                self.solve() if view == "case" else self.run_study({"count": "3", "P": "100"})
                stale = self.driver.find_element(By.ID, f"{view}-stale")
                self.assertFalse(stale.is_displayed())
                self.fill(f"{view}-form", edit)
                if submit:
                    self.find("#solve" if view == "case" else "#study-run").click()
                self.assertTrue(stale.is_displayed())
                links = self.driver.find_elements(By.CSS_SELECTOR, f"#{view}-downloads a")
                self.assertTrue(links)
                for link in links:
                    self.assertIsNone(link.get_attribute("href"))
                    self.assertEqual(link.get_attribute("aria-disabled"), "true")

    def test_address_and_history(self):
        """A case pasted into the address is solved; Back goes to the case solved before."""
        self.open("file", "#view=case&" + "&".join(f"{k}={v}" for k, v in EXAMPLE.items()))
        self.wait(lambda: self.text("case-status").startswith("Solved"), "the case of the address")
        first = self.cell("qd_kh")
        length = self.js("return history.length")
        self.js("location.hash = location.hash.replace('L_h=10', 'L_h=30')")
        self.wait(lambda: self.cell("qd_kh") != first, "the case pasted into the address", 30)
        length_field = self.find('#case-form [name="L_h"]')
        self.assertEqual(length_field.get_attribute("value"), "30")
        self.solve({"L_h": "20"})
        self.assertEqual(self.js("return history.length"), length + 2)
        self.driver.back()
        self.wait(lambda: length_field.get_attribute("value") == "30", "the case before", 30)
        self.driver.back()
        self.wait(lambda: self.cell("qd_kh") == first, "the first case again", 30)

    def test_study_chart(self):
        """The chart: read-out on hover, zoom and reset, export as PNG and SVG, log ticks at 1, 2
        and 5, a legend beside the plot, twelve levels told apart without colour."""
        self.open("file")
        self.view("study")
        levels = " ".join(str(0.1 * i)[:3] for i in range(1, 13))
        self.run_study({"from": "5", "to": "50", "count": "200", "steps": "log", "levels": levels,
                        "P": "100"})

        def chart(part):
            return self.find(f"#study-chart {part}")

        over = chart(".u-over")
        ActionChains(self.driver).move_to_element(over).perform()
        match = self.wait(lambda: re.search(r"L/h = (\S+), qc/kh = (\S+), set (\d+)",
                                            chart(".chart-readout").text),
                          "the read-out on hover", 5)
        table = self.find('#study-downloads [data-file$="h1_h.csv"]')
        row = read_csv(self.download(table))[int(match[3]) - 1]
        self.assertEqual((match[1], match[2]), (row["L_h"], row["qc_kh"]))
        legend, plot = chart(".chart-legend").rect, chart("canvas").rect
        self.assertGreaterEqual(legend["x"], plot["x"] + plot["width"] - 1,
                                "the legend beside the plot")
        svg = ElementTree.fromstring(self.download(chart('[data-action="svg"]')))
        ns = {"svg": "http://www.w3.org/2000/svg"}
        ticks = [t.text for t in svg.findall(".//svg:g[@class='x-axis']/svg:text", ns)]
        self.assertEqual(ticks, ["5", "10", "20", "50"])
        series = svg.findall(".//svg:g[@class='series']", ns)
        self.assertEqual(len(series), 12)
        styles = {(s.get("data-marker"), s.get("stroke-dasharray") or "") for s in series}
        self.assertEqual(len(styles), 12, "told apart by marker and dash")
        for s in series:
            self.assertGreaterEqual(contrast_on_white(s.get("stroke")), 3, s.get("stroke"))
            # 200 points: markers on a few to tell the series apart, not on each.
            self.assertLess(len(s.findall("svg:use", ns)), 40)
        self.assertEqual(self.download(chart('[data-action="png"]'))[:8], b"\x89PNG\r\n\x1a\n")
        # A drag zooms in, Reset zooms out; the exported view follows.
        reset = chart('[data-action="reset"]')
        self.assertFalse(reset.is_enabled())
        ActionChains(self.driver).move_to_element_with_offset(over, -over.rect["width"] // 4, 0) \
            .click_and_hold().move_by_offset(over.rect["width"] // 4, 10).release().perform()
        self.wait(reset.is_enabled, "the zoom", 5)
        zoomed = ElementTree.fromstring(self.download(chart('[data-action="svg"]')))
        zoomed_ticks = [float(t.text)
                        for t in zoomed.findall(".//svg:g[@class='x-axis']/svg:text", ns)]
        self.assertTrue(zoomed_ticks and min(zoomed_ticks) >= 5 and max(zoomed_ticks) < 50,
                        zoomed_ticks)
        reset.click()
        self.assertFalse(reset.is_enabled())
        plot_box = chart(".chart-plot")
        plot_box.send_keys("+")
        self.assertTrue(reset.is_enabled())
        plot_box.send_keys(Keys.ESCAPE)
        self.assertFalse(reset.is_enabled())

    def test_print(self):
        """Printed: the inputs, the results, the chart, the report, the accuracy note, the version
        and the date; no buttons."""
        self.open("file")
        self.solve(EXAMPLE)
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            self.wait(lambda: self.find("#case-results details.report").get_attribute("open"),
                      "the report opened for print", 5)
            for selector in ("#case-form input", "#case-results table", "#case-chart canvas",
                             "#case-report", "#accuracy-note", "#print-facts"):
                self.assertTrue(self.shown(selector), selector)
            for selector in ("nav", "button", "#case-downloads", "progress", ".chart-tools"):
                self.assertFalse(self.shown(selector), selector)
            facts = self.text("print-facts")
            self.assertIn("vantrel 1.1.0 (Emscripten wasm32)", facts)
            self.assertRegex(facts, r"\d{4}-\d\d-\d\d")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

    def test_without_the_engine(self):
        """A folder without engine.js: the message at the top, and Solve says it cannot run."""
        folder = self.scratch / "no-engine"
        shutil.copytree(WEB, folder,
                        ignore=shutil.ignore_patterns("engine.js", "*.wasm", "vantrel.js"))
        self.open("file", folder=folder)
        self.assertIn("engine.js is missing", self.text("engine-error"))
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: "engine" in self.text("case-status"), "the message of Solve", 5)
        self.driver.get_log("browser")  # the missing script is reported there, as it should be

    def test_zz_screenshot(self):
        if SCREENSHOT is None:
            self.skipTest("no screenshot asked for")
        self.open("file")
        self.solve(EXAMPLE)
        self.driver.save_screenshot(str(SCREENSHOT))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
