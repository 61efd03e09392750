"""The version is CMake's project(vantrel VERSION ...), which CTest passes to these tests; what
else names it follows: the package (and through it pip's metadata, python/pyproject.toml), the
man page, the changelog's latest entry."""

import os
import re
import unittest

from support import ROOT, vantrel

VERSION = os.environ["VANTREL_PROJECT_VERSION"]


class Version(unittest.TestCase):
    def test_everything_names_the_projects_version(self):
        self.assertEqual(vantrel.__version__, VERSION)
        with open(os.path.join(ROOT, "python", "pyproject.toml")) as f:
            self.assertRegex(f.read(), r'\nversion = \{attr = "vantrel\.__version__"\}\n')
        with open(os.path.join(ROOT, "docs", "vantrel.1")) as f:
            self.assertRegex(f.readline(), rf'^\.TH VANTREL 1 "[-0-9]+" "vantrel {VERSION}" ')
        with open(os.path.join(ROOT, "CHANGELOG.md")) as f:
            latest = re.search(r"^## (\S+) \(", f.read(), re.M)
        self.assertEqual(latest.group(1), VERSION)


if __name__ == "__main__":
    unittest.main()
