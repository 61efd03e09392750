"""Headless Chromium through WebDriver, for the page's tests and its speed benchmark: chromium and
chromedriver found on PATH or named by CHROMIUM and CHROMEDRIVER."""
import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def program(variable, *names):
    """The full path of the program named by the environment variable or found on PATH."""
    for name in (os.environ.get(variable), *names):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit(f"{names[0]} not found (set {variable})")


def start_chromium(profile, downloads=None, flags=()):
    """A headless Chromium with a fresh profile that makes no request of its own, and `flags`."""
    options = webdriver.ChromeOptions()
    options.binary_location = program("CHROMIUM", "chromium", "chromium-browser")
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1100,1300",
                 *flags):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})  # for the tests' check
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    if downloads is not None:
        options.add_experimental_option("prefs", {
            "download.default_directory": str(downloads),
            "download.prompt_for_download": False,
        })
    driver = webdriver.Chrome(service=Service(program("CHROMEDRIVER", "chromedriver")),
                              options=options)
    if downloads is not None:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": str(downloads)})
    return driver
