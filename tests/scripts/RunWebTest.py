#!/usr/bin/python3
"""tools/run-web: its options refused with a reason before anything is built, and the built page
served from 127.0.0.1 only, at the address it prints, with the types a browser needs. Serving
needs build-wasm/web/ (./tools/run-tests builds it first); without it those cases are skipped."""

import re
import signal
import subprocess
import unittest
import urllib.error
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
RUN_WEB = ROOT / "tools" / "run-web"
BUILT = ROOT / "build-wasm" / "web"


class RunWebTest(unittest.TestCase):
    def test_bad_options_are_refused_before_building(self):
        for arguments, reason in [
            (["--port"], "--port needs a number"),
            (["--port", "abc"], "'abc' is not a port number"),
            (["--port", "65536"], "65536 is not a port number"),
            (["--port", "-1"], "'-1' is not a port number"),
            (["--bogus"], "unknown option '--bogus'"),
        ]:
            with self.subTest(arguments=arguments):
                result = subprocess.run([str(RUN_WEB), *arguments], capture_output=True,
                                        text=True, timeout=30)
                self.assertEqual(result.returncode, 2)
                self.assertIn(reason, result.stderr)
                self.assertEqual(result.stdout, "")

    @unittest.skipUnless((BUILT / "kestrune-web.wasm").is_file(), "build-wasm/web/ is not built")
    def test_serves_the_built_page_on_the_loopback_address_it_prints(self):
        server = subprocess.Popen([str(RUN_WEB), "--no-build", "--port", "0"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            line = server.stdout.readline()
            match = re.fullmatch(r"Kestrune: (http://127\.0\.0\.1:(\d+)/)\n", line)
            self.assertIsNotNone(match, line)
            address = match.group(1)
            self.assertNotEqual(match.group(2), "0")
            for name, kind in [("", "text/html"), ("index.html", "text/html"),
                               ("page.js", "text/javascript"),
                               ("kestrune-web.js", "text/javascript"),
                               ("kestrune-web.wasm", "application/wasm")]:
                with self.subTest(name=name):
                    with urllib.request.urlopen(address + name, timeout=10) as response:
                        self.assertEqual(response.headers.get_content_type(), kind)
                        self.assertEqual(response.read(), (BUILT / (name or "index.html")).read_bytes())
            # Nothing outside the built folder.
            with self.assertRaises(urllib.error.HTTPError) as refused:
                urllib.request.urlopen(address + "../CMakeCache.txt", timeout=10)
            self.assertEqual(refused.exception.code, 404)
        finally:
            server.send_signal(signal.SIGINT)
            server.wait(timeout=10)
            server.stdout.close()
            server.stderr.close()


if __name__ == "__main__":
    unittest.main()
