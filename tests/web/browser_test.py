"""The page in headless Chromium, driven through WebDriver: from file:// and from a local server
on 127.0.0.1 it solves the README's example through the form, runs examples/batch.in through the
file input, runs a 40-set study and shows the messages for a bad field and for files that are
no deck; every result and downloaded file is compared with the native build's run.
usage: browser_test.py NATIVE_VANTREL WEB_DIR [SCREENSHOT.png]
Finds chromium and chromedriver on PATH (or CHROMIUM, CHROMEDRIVER)."""
import functools
import http.server
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.by import By

from headless import start_chromium

NATIVE = pathlib.Path(sys.argv[1]).resolve()
WEB = pathlib.Path(sys.argv[2]).resolve()
SCREENSHOT = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
ROOT = pathlib.Path(__file__).resolve().parents[2]


def native_run(directory, args):
    """Runs the native program in directory; returns (status, stdout, stderr) bytes."""
    done = subprocess.run([str(NATIVE), *args], cwd=directory, capture_output=True)
    return done.returncode, done.stdout, done.stderr


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp())
        cls.downloads = cls.scratch / "downloads"
        cls.downloads.mkdir()
        cls.driver = start_chromium(cls.scratch / "profile", cls.downloads)
        handler = functools.partial(QuietHandler, directory=str(WEB))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # ---- helpers ----
    def open(self, origin, fragment=""):
        url = ((WEB / "index.html").as_uri() if origin == "file"
               else f"http://127.0.0.1:{self.server.server_port}/index.html")
        self.driver.get("about:blank")
        self.driver.get(url + fragment)
        self.assertTrue(self.driver.find_element(By.ID, "engine-error").get_attribute("hidden"))

    def wait(self, condition, what, seconds=120):
        end = time.time() + seconds
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        self.fail(f"timed out waiting for {what}")

    def text(self, element_id):
        """An element's textContent, every byte as the page holds it."""
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).textContent", element_id)

    def download(self, link):
        """Clicks a download link; returns the bytes saved."""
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
                self.driver.execute_script(
                    "arguments[0].value = arguments[1];"
                    "arguments[0].dispatchEvent(new Event('change'))", field, value)
            else:
                field.clear()
                field.send_keys(value)

    # ---- the views ----
    def solve_example(self, origin):
        def cell(name):
            return self.driver.find_element(By.CSS_SELECTOR, f'[data-result="{name}"]')

        self.open(origin)
        self.fill("case-form", {"L_h": "10", "B_h": "1", "L1_L": "0.5", "b_h": "1", "h1_h": "0.5"})
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: cell("qc_kh").text, "the results")
        files = self.downloads_in("case-downloads")
        self.assertEqual(sorted(files), ["case.dat", "case.fs", "case.in", "case.out"])
        work = self.scratch / f"case-{origin}"
        work.mkdir()
        (work / "case.in").write_bytes(files["case.in"])
        self.assertEqual(native_run(work, ["case.in"])[0], 0)
        for name in ("case.out", "case.dat", "case.fs"):
            self.assertEqual(files[name], (work / name).read_bytes(), name)
        data = (work / "case.dat").read_text().splitlines()[1].split()
        for name, column in (("qc_kh", 6), ("qci_kh", 7), ("hf_h", 8), ("qd_kh", 9)):
            self.assertEqual(cell(name).text, data[column], name)
        self.assertEqual(cell("case").text, "CE")
        self.assertEqual(cell("passes").text, "4")
        # The address holds the case: opening it again solves the same set.
        fragment = self.driver.execute_script("return location.hash")
        self.assertIn("L1_L=0.5", fragment)
        self.open(origin, fragment)
        self.wait(lambda: cell("qd_kh").text == data[9], "the case from the address")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#case-chart .point")),
                         len([line for line in files["case.fs"].decode().splitlines()
                              if line[:1].isdigit()]) - 21)  # dashed comparison: no markers

    def run_study(self, origin):
        self.open(origin)
        self.driver.find_element(By.CSS_SELECTOR, 'nav [data-view="study"]').click()
        self.fill("study-form", {"sweep": "L_h", "from": "5", "to": "50", "count": "10",
                                 "steps": "log", "level": "h1_h", "levels": "0.25 0.5 0.75 1",
                                 "P": "100"})
        self.driver.find_element(By.ID, "study-run").click()
        self.wait(lambda: "sets in" in self.text("study-status"), "the study")
        files = self.downloads_in("study-downloads")
        work = self.scratch / f"study-{origin}"
        work.mkdir()
        (work / "study.in").write_bytes(files["study.in"])
        status, stdout, stderr = native_run(work, ["study.in"])
        self.assertEqual(status, 0)
        # The parts of the workers, joined, are the whole run's files.
        for name in ("study.out", "study.dat", "study.fs"):
            self.assertEqual(files[name], (work / name).read_bytes(), name)
        self.assertEqual(files["stdout.txt"], stdout)
        self.assertEqual(files["stderr.txt"], stderr)
        rows = [line.split() for line in (work / "study.dat").read_text().splitlines()[1:]]
        self.assertEqual(len(rows), 40)
        points = self.driver.execute_script(
            "return [...document.querySelectorAll('#study-chart .point')]"
            ".map(p => [p.dataset.set, p.dataset.x, p.dataset.y])")
        good = [row for row in rows if not row[-1].startswith("Error")]
        self.assertEqual(sorted(int(p[0]) for p in points), [int(row[0]) for row in good])
        for number, x, y in points:
            row = rows[int(number) - 1]
            self.assertEqual((float(x), y), (float(row[1]), row[6]), f"point of set {number}")
        # The table: the header, then a row per set with its data line's results.
        table = self.driver.execute_script(
            "return [...document.querySelectorAll('#study-table [role=row]')]"
            ".map(row => [...row.children].map(cell => cell.textContent))")
        self.assertEqual(len(table), 1 + len(rows))
        for cells, row in zip(table[1:], rows):
            self.assertEqual([cells[0], *cells[3:7]], [row[0], *row[6:10]], f"row of set {row[0]}")
        # The address holds the study: opening it again runs it again.
        fragment = self.driver.execute_script("return location.hash")
        self.open(origin, fragment)
        self.wait(lambda: "sets in" in self.text("study-status"), "the study from the address")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#study-chart .point")),
                         len(points))

    def test_one_case_from_a_folder(self):
        self.solve_example("file")

    def test_one_case_from_a_server(self):
        self.solve_example("http")

    def test_study_from_a_folder(self):
        self.run_study("file")

    def test_study_from_a_server(self):
        self.run_study("http")

    def test_run_a_file(self):
        self.open("file")
        self.driver.find_element(By.CSS_SELECTOR, 'nav [data-view="file"]').click()
        self.driver.find_element(By.ID, "file-input").send_keys(str(ROOT / "examples/batch.in"))
        self.wait(lambda: "finished" in self.text("file-status"), "the run of batch.in")
        files = self.downloads_in("file-downloads")
        work = self.scratch / "batch"
        work.mkdir()
        shutil.copy(ROOT / "examples/batch.in", work)
        status, stdout, stderr = native_run(work, ["batch.in"])
        self.assertIn(f"status {status}", self.text("file-status"))
        self.assertEqual(sorted(files),
                         sorted(p.name for p in work.iterdir() if p.name != "batch.in"))
        for name, content in files.items():
            self.assertEqual(content, (work / name).read_bytes(), name)
        self.assertEqual(self.text("file-console"), (stdout + stderr).decode("latin-1"))

    def test_files_that_are_no_deck(self):
        self.open("file")
        self.driver.find_element(By.CSS_SELECTOR, 'nav [data-view="file"]').click()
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
            return self.driver.find_element(
                By.CSS_SELECTOR, f'#case-form [data-error-for="{name}"]').text

        self.open("file")
        self.fill("case-form", {"L1_L": "1", "P": "x"})
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: message("L1_L"), "the message beside L1/L", 10)
        self.assertEqual(message("L1_L"), "0 < L1/L < 1")
        self.assertEqual(message("P"), "not a whole number")
        self.assertEqual(message("L_h"), "")
        self.assertEqual(self.text("case-status"), "Correct the marked fields.")

    def test_failures(self):
        """A set that fails shows the solver's message; a study whose every set fails says so;
        Cancel ends a long run."""
        self.open("file")
        self.fill("case-form", {"L_h": "10", "B_h": "1", "L1_L": "0.5", "b_h": "1", "h1_h": "0.5",
                                "I": "2"})
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: "Iterations already performed" in self.text("case-failure"),
                  "the solver's message")
        self.assertEqual(
            self.driver.find_element(By.CSS_SELECTOR, '[data-result="qc_kh"]').text, "—")

        self.driver.find_element(By.CSS_SELECTOR, 'nav [data-view="study"]').click()
        self.fill("study-form", {"count": "5", "levels": "0.5", "I": "2"})
        self.driver.find_element(By.ID, "study-run").click()
        self.wait(lambda: "Every set of the study failed" in self.text("study-chart"),
                  "the message for a study that failed")
        self.fill("study-form", {"count": "2000", "levels": "0.5 1", "I": "100", "P": "5000"})
        self.driver.find_element(By.ID, "study-run").click()
        self.driver.find_element(By.ID, "study-cancel").click()
        self.wait(lambda: self.text("study-status") == "Cancelled.", "the cancelled study", 5)
        self.wait(lambda: self.driver.find_element(By.ID, "study-run").is_enabled(),
                  "the Run button after Cancel", 5)

        self.driver.find_element(By.CSS_SELECTOR, 'nav [data-view="case"]').click()
        self.fill("case-form", {"I": "100", "P": "30000", "N": "20000"})
        self.driver.find_element(By.ID, "solve").click()
        self.driver.find_element(By.ID, "case-cancel").click()
        self.wait(lambda: self.text("case-status") == "Cancelled.", "the cancelled run", 5)
        self.assertTrue(self.driver.find_element(By.ID, "solve").is_enabled())

    def test_zz_screenshot(self):
        if SCREENSHOT is None:
            self.skipTest("no screenshot asked for")
        self.open("file")
        self.fill("case-form", {"L_h": "10", "B_h": "1", "L1_L": "0.5", "b_h": "1", "h1_h": "0.5"})
        self.driver.find_element(By.ID, "solve").click()
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#case-chart svg"),
                  "the chart")
        self.driver.save_screenshot(str(SCREENSHOT))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
