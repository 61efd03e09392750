"""Prints the directory below PREFIX where the Python that runs this imports packages from:

- a virtual environment (PREFIX/pyvenv.cfg), or a Python without Debian's layout:
  lib/pythonX.Y/site-packages;
- Debian's Python: lib/python3/dist-packages for the prefix /usr, Debian's own packages, and
  lib/pythonX.Y/dist-packages for any other (imported from /usr/local).

cmake --install runs it with VANTREL_PYTHON to place the package (CMakeLists.txt).
usage: python3 cmake/python_site.py PREFIX
"""

import os
import sys
import sysconfig


def purelib(scheme):
    """The scheme's directory of pure-Python packages, relative to the prefix."""
    return sysconfig.get_path("purelib", scheme, {"base": "", "platbase": ""}).strip("/")


def site_dir(prefix):
    if os.path.isfile(os.path.join(prefix, "pyvenv.cfg")) or \
            "posix_local" not in sysconfig.get_scheme_names():
        return purelib("posix_prefix")
    if os.path.normpath(prefix) == "/usr":
        return purelib("deb_system")
    # Debian's scheme of /usr/local, below any prefix.
    return purelib("posix_local").replace("local/", "", 1)


if __name__ == "__main__":
    print(site_dir(sys.argv[1]))
