#!/usr/bin/python3
"""The Python helper that starts the test scripts' X servers (tests/support/xvfb_server.py), held
to the same rules as the C++ one."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from xvfb_server import XConnection, XvfbFailure, XvfbServer  # noqa: E402


class XvfbServerTest(unittest.TestCase):
    def test_starts_on_a_free_display_and_takes_clients(self):
        with XvfbServer("64x64x24") as first, XvfbServer("64x64x24") as second:
            self.assertNotEqual(first.number, second.number)
            self.assertEqual(first.display, f":{first.number}")
            with XConnection(second.number) as client:
                self.assertEqual(client.setup(), "")
                self.assertTrue(client.round_trip())
                second.stop()
                self.assertTrue(client.closed_by_server(5))

    def test_client_in_its_connection_setup_survives_the_last_running_client_leaving(self):
        # Without -noreset the server resets when the last running client leaves and drops a
        # client it has accepted but whose connection setup it has not yet read.
        with XvfbServer("64x64x24") as server:
            for round in range(3):
                with self.subTest(round=round):
                    running = XConnection(server.number)
                    self.assertEqual(running.setup(), "")
                    with XConnection(server.number) as arriving:
                        self.assertTrue(arriving.connected)
                        # Answered only once the server has also accepted the arriving one.
                        self.assertTrue(running.round_trip())
                        running.close()
                        self.assertFalse(arriving.closed_by_server(0.5),
                                         "the server dropped a client in its setup")
                        self.assertEqual(arriving.setup(), "")
                        self.assertTrue(arriving.round_trip())

    def test_failure_says_what_the_server_printed(self):
        server = XvfbServer("1x1x99")
        with self.assertRaises(XvfbFailure) as raised:
            server.start()
        self.assertIn("Xvfb did not start", str(raised.exception))
        self.assertIn("Couldn't add screen", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
