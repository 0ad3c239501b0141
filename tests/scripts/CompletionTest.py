#!/usr/bin/python3
"""The renderer's bash completion in a plain interactive bash, without the bash-completion package
and so without bash's extended patterns: which names it offers after each option. Takes the
completion the build writes, kestrune-render.bash in the build folder, from KESTRUNE_COMPLETION."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

COMPLETION = Path(os.environ.get("KESTRUNE_COMPLETION", "build/kestrune-render.bash")).resolve()


def offered(folder, *words):
    """What the completion offers for the last word of `kestrune-render WORDS...`, sorted."""
    script = ('source "$1"; shift; COMP_WORDS=(kestrune-render "$@"); COMP_CWORD=$#; '
              '_kestrune_render; printf "%s\\n" "${COMPREPLY[@]}"')
    run = subprocess.run(["bash", "--norc", "--noprofile", "-i", "-c", script, "bash",
                          str(COMPLETION), *words],
                         cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                         env={**os.environ, "HOME": folder}, check=True, timeout=30)
    return sorted(line for line in run.stdout.splitlines() if line)


class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(COMPLETION.is_file(), f"{COMPLETION} is not built")
        self.folder = tempfile.TemporaryDirectory(prefix="kestrune-completion-")
        for name in ("sphere.png", "band.PPM", "spin.gif", "trace.csv", "notes.txt"):
            Path(self.folder.name, name).write_bytes(b"")
        Path(self.folder.name, "frames").mkdir()

    def tearDown(self):
        self.folder.cleanup()

    def test_extended_patterns_are_off(self):
        run = subprocess.run(["bash", "--norc", "--noprofile", "-i", "-c", "shopt -q extglob"],
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertNotEqual(run.returncode, 0, "the plain bash has extglob on: the test shows nothing")

    def test_names_offered_after_each_option(self):
        cases = [
            (["-o", ""], ["band.PPM", "frames", "sphere.png"]),
            (["--sweep", "alfa=0:355:5", "-o", ""], ["band.PPM", "frames", "sphere.png", "spin.gif"]),
            (["--settings-from", ""], ["band.PPM", "frames", "sphere.png"]),
            (["--trace", ""], ["frames", "trace.csv"]),
            (["-o", "s"], ["sphere.png"]),
            (["--sw"], ["--sweep"]),
            (["--sweep", ""], ["alfa=", "beta="]),
            (["--alfa", ""], []),
        ]
        for words, names in cases:
            with self.subTest(words=words):
                self.assertEqual(offered(self.folder.name, *words), names)


if __name__ == "__main__":
    unittest.main()
