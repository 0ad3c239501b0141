#!/usr/bin/python3
"""tools/soak as a user whose PATH starts with a folder that user may not read, as root's PATH is
for anyone else: it must still find its tools. Run as root, the soak runs as nobody, because root
reads every folder, from a copy of its files that nobody may read wherever the source tree is.
Needs no build: the soak stops at the missing program it is given."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
# tools/soak and the modules it runs, where they lie in the source tree.
SOAK_FILES = [ROOT / "tools" / "soak", *(ROOT / "tests" / "reliability").glob("*.py"),
              *(ROOT / "tests" / "support").glob("*.py")]
NOBODY = 65534


class SoakTest(unittest.TestCase):
    def test_finds_its_tools_past_a_folder_it_may_not_read(self):
        with tempfile.TemporaryDirectory(prefix="kestrune-path-") as folder:
            locked = Path(folder) / "locked"
            (locked / "bin").mkdir(parents=True)
            locked.chmod(0)
            copy = Path(folder) / "tree"
            for original in SOAK_FILES:
                name = original.relative_to(ROOT)
                (copy / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(original, copy / name)
            for path in [copy, *copy.rglob("*")]:
                path.chmod(0o755)
            soak = copy / "tools" / "soak"
            try:
                command = [str(soak), "1", "--program", "/nonexistent/kestrune"]
                if os.geteuid() == 0:
                    Path(folder).chmod(0o755)
                    command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                               "--clear-groups", *command]
                environment = dict(os.environ, PATH=f"{locked}/bin:{os.environ['PATH']}")
                result = subprocess.run(command, env=environment, cwd="/", capture_output=True,
                                        text=True, timeout=60)
            finally:
                locked.chmod(0o700)
        self.assertNotIn("Traceback", result.stderr)
        self.assertEqual(result.stderr,
                         "soak: /nonexistent/kestrune is not built: run tools/run-tests or build it\n")
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
