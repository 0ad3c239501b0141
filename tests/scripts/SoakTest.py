#!/usr/bin/python3
"""tools/soak as a user whose PATH starts with a folder that user may not read, as root's PATH is
for anyone else: it must still find its tools. Run as root, the soak runs as nobody, because root
reads every folder, from a copy that nobody may read wherever the source tree is. Needs no build:
the soak stops at the missing program it is given."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

SOAK = Path(__file__).resolve().parent.parent.parent / "tools" / "soak"
NOBODY = 65534


class SoakTest(unittest.TestCase):
    def test_finds_its_tools_past_a_folder_it_may_not_read(self):
        with tempfile.TemporaryDirectory(prefix="kestrune-path-") as folder:
            locked = Path(folder) / "locked"
            (locked / "bin").mkdir(parents=True)
            locked.chmod(0)
            soak = Path(folder) / "soak"
            shutil.copy(SOAK, soak)
            soak.chmod(0o755)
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
