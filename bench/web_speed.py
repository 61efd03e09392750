#!/usr/bin/python3
"""The web build's speed against the native program, as whole-process wall times (median of
RUNS, default 3):
1. per integrand sample under node: `node vantrel.js --jobs 1` against `vantrel --jobs 1` on the
   example batch at P 10000 and at P 20000; the difference of the two decks is the time of the
   added samples alone, without start-up;
2. a study of SETS sets (default 20,000: 5000 values of L/h at 4 levels of h1/h) in headless
   Chromium, one worker per hardware thread as the page runs it, against the same deck on as
   many node processes of the engine (`node vantrel.js --jobs 1 --sets A:B --tables`, on the
   page's ranges, each handed to the next process free as the page hands them to its workers;
   their `--join` timed on its own) and against `vantrel --jobs N --tables` (the ratio)
   and without `--tables`, N the page's worker count. The page's time is the one its status
   line gives: from the click on Run study to the frame that shows the chart and the table,
   which come from the parts' tables; the join of the files for the downloads follows. They are
   run in turn, RUNS times, so that a change in the machine's load falls on each.
   Each set of Chromium flags given after `--flags` (separated by `,`; `-` for none;
   `workers=K` makes the page see K hardware threads, so that it starts K workers) is a page
   of its own in the same rounds, to find what makes the page's workers slower; `--against
   OTHER_WEB_DIR` adds the page of another web build (an earlier one, say) to the same rounds.
usage: bench/web_speed.py NATIVE_VANTREL WEB_DIR [RUNS [SETS]] [--against OTHER_WEB_DIR]
       [--flags F1,F2 ...]"""
import os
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


def wall(commands):
    """The wall time of `commands` ([(argv, folder)]) run at once, each to its end."""
    start = time.perf_counter()
    running = [subprocess.Popen(c, cwd=cw, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for c, cw in commands]
    for process in running:
        if process.wait() != 0:
            raise SystemExit(f"{process.args} failed")
    return time.perf_counter() - start


def page_study(driver, count):
    """Runs the study in the page; returns (seconds, workers) from its status line."""
    driver.get(driver.page_url + "#view=study")
    time.sleep(1.5)  # the page starts its workers and warms them up when it loads
    for name, value in (("from", "5"), ("to", "50"), ("count", str(count)),
                        ("levels", "0.25 0.5 0.75 1")):
        field = driver.find_element(By.CSS_SELECTOR, f'#study-form [name="{name}"]')
        field.clear()
        field.send_keys(value)
    driver.find_element(By.ID, "study-run").click()
    status = ""
    while " sets in " not in status:
        time.sleep(0.05)
        status = driver.find_element(By.ID, "study-status").text
    words = status.split()  # "20000 sets in 9.2 s on 15 workers."
    while "Joining" in status:  # the files' join, which follows, is not timed; nor overlaps
        time.sleep(0.05)
        status = driver.find_element(By.ID, "study-status").text
    return float(words[3]), int(words[6])


def page_deck(driver, downloads):
    """The deck as the page wrote it, from its download link (named after the study)."""
    link = driver.find_element(By.CSS_SELECTOR, '#study-downloads [data-file$=".in"]')
    deck = downloads / link.get_attribute("data-file")
    link.click()
    while not deck.exists():
        time.sleep(0.05)
    time.sleep(0.2)
    return deck.read_text()


def range_end(first, total, workers):
    """The last set of the next range from set `first`, as the page plans it (split_run.js)."""
    least = max(1, min(3, total // workers))
    size = max(least, -(-(total - first + 1) // workers))
    return min(total, first - 1 + size)


def node_split(work, web, sets, workers):
    """Runs the deck on `workers` node processes at once, the page's ranges handed out in order
    as the processes end, each part in a folder of its own; returns (seconds, the parts'
    folders in range order, the busy seconds of each process slot, when each slot ended)."""
    deck = (work / "study.in").read_bytes()
    ranges, first = [], 1
    while first <= sets:
        last = range_end(first, sets, workers)
        ranges.append(f"{first}:" if last >= sets else f"{first}:{last}")
        first = last + 1
    folders = []
    busy, ended = [0.0] * workers, [0.0] * workers
    running = {}  # slot: (process, started)
    start = time.perf_counter()
    while ranges or running:
        for slot in range(workers):
            if slot not in running and ranges:
                part = work / f"part.{len(folders) + 1}"
                part.mkdir(exist_ok=True)
                (part / "study.in").write_bytes(deck)
                folders.append(part)
                command = ["node", str(web / "vantrel.js"), "--jobs", "1", "--sets",
                           ranges.pop(0), "--tables", "study.in"]
                running[slot] = (subprocess.Popen(command, cwd=part, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL),
                                 time.perf_counter())
        time.sleep(0.002)
        for slot, (process, started) in list(running.items()):
            if process.poll() is not None:
                if process.returncode != 0:
                    raise SystemExit(f"{process.args} failed")
                now = time.perf_counter()
                busy[slot] += now - started
                ended[slot] = now - start
                del running[slot]
    return time.perf_counter() - start, folders, busy, ended


def main(work):
    args = sys.argv[1:]
    flag_sets = [[]]
    if "--flags" in args:
        at = args.index("--flags")
        flag_sets = [[] if f == "-" else f.split(",") for f in args[at + 1:]]
        args = args[:at]
    native, web = (pathlib.Path(a).resolve() for a in args[:2])
    pages = [(web, flags) for flags in flag_sets]  # (web build, Chromium flags) of each page
    if "--against" in args:
        at = args.index("--against")
        pages.append((pathlib.Path(args[at + 1]).resolve(), []))
        args = args[:at] + args[at + 2:]
    runs = int(args[2]) if len(args) > 2 else 3
    sets = int(args[3]) if len(args) > 3 else 20000
    if not (web / "vantrel.js").is_file():
        raise SystemExit(f"{web}/vantrel.js: no web build there (bash web/build.sh {web})")
    print(f"{os.cpu_count()} cores; load average at start {os.getloadavg()[0]:.1f}")
    batch = (ROOT / "examples" / "batch.in").read_text()
    seconds = {}
    for points in (10000, 20000):
        (work / f"p{points}.in").write_text(f"[P {points}\n{batch}")
        for name, command in (("native", [str(native)]),
                              ("node", ["node", str(web / "vantrel.js")])):
            seconds[name, points] = statistics.median(
                wall([(command + ["--jobs", "1", f"p{points}.in"], work)])
                for _ in range(runs))
            print(f"{name:6} --jobs 1, P {points}: {seconds[name, points]:.3f} s")
    per_sample = ((seconds["node", 20000] - seconds["node", 10000]) /
                  (seconds["native", 20000] - seconds["native", 10000]))
    print(f"per integrand sample, node / native: {per_sample:.2f}")
    print(f"whole run at P 20000, node / native: "
          f"{seconds['node', 20000] / seconds['native', 20000]:.2f}")

    downloads = work / "downloads"
    drivers = []
    try:
        for k, (page_web, flags) in enumerate(pages):
            driver = start_chromium(work / f"profile{k}", downloads,
                                    [f for f in flags if not f.startswith("workers=")])
            for flag in flags:
                if flag.startswith("workers="):
                    driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride",
                                           {"hardwareConcurrency": int(flag[8:])})
            driver.page_url = (page_web / "index.html").as_uri()
            drivers.append(driver)
        times = {"native": [], "native, no tables": [], "node": [], "node join": []}
        for k in range(len(drivers)):
            times[k] = []
        workers = None
        for round_ in range(runs):
            for k, driver in enumerate(drivers):
                page, used = page_study(driver, sets // 4)
                times[k].append(page)
                workers = workers or used  # the comparisons run on the first page's count
                if round_ == 0 and k == 0:
                    (work / "study.in").write_text(page_deck(driver, downloads))
            joined = work / "joined"
            joined.mkdir(exist_ok=True)
            seconds, parts, busy, ended = node_split(work, web, sets, workers)
            times["node"].append(seconds)
            print(f"  node processes: busy {min(busy):.2f} to {max(busy):.2f} s, the first "
                  f"slot free at {min(ended):.2f} s, the last at {max(ended):.2f} s")
            times["node join"].append(wall([(["node", str(web / "vantrel.js"), "--join",
                                              *(str(p) for p in parts)], joined)]))
            native_run = [str(native), "--jobs", str(workers), "study.in"]
            times["native"].append(wall([(native_run[:3] + ["--tables", "study.in"], work)]))
            times["native, no tables"].append(wall([(native_run, work)]))
            print(f"round {round_ + 1}: " + ", ".join(
                f"{key}: {value[-1]:.2f} s" for key, value in times.items()) +
                f"; load {os.getloadavg()[0]:.1f}")
    finally:
        for driver in drivers:
            driver.quit()
    node = statistics.median(times["node"])
    native_study = statistics.median(times["native"])
    plain = statistics.median(times["native, no tables"])
    print(f"{sets}-set study, medians: {workers} node processes {node:.3f} s (their join "
          f"{statistics.median(times['node join']):.3f} s more), native --jobs {workers} "
          f"--tables {native_study:.3f} s, without --tables {plain:.3f} s")
    for k, (page_web, flags) in enumerate(pages):
        page = statistics.median(times[k])
        build = "" if page_web == web else f"the page of {page_web}, "
        print(f"Chromium {build}{' '.join(flags) or '(default flags)'}: "
              f"{page:.3f} s, page / node {page / node:.2f}, page / native without --tables "
              f"{page / plain:.2f}, ratio {page / native_study:.2f}")


with tempfile.TemporaryDirectory() as scratch:
    main(pathlib.Path(scratch))
