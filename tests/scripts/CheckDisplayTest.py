#!/usr/bin/python3
"""tools/check-display with and without an X display or a Wayland socket, and tools/run-kestrune
stopping on its answer before it installs or builds anything. Needs Xvfb and xdpyinfo, no build."""

import os
import socket
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xvfb_server import XvfbServer  # noqa: E402

CHECK_DISPLAY = ROOT / "tools" / "check-display"
RUN_KESTRUNE = ROOT / "tools" / "run-kestrune"


def environment_without_display(**variables):
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
    environment.update(variables)
    return environment


def unused_display():
    number = 4000
    while Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
        number += 1
    return f":{number}"


class CheckDisplayTest(unittest.TestCase):
    def setUp(self):
        self.runtime = Path(tempfile.mkdtemp(prefix="kestrune-runtime-"))
        self.sockets = []

    def tearDown(self):
        for listening in self.sockets:
            listening.close()
        for path in sorted(self.runtime.rglob("*"), reverse=True):
            path.unlink() if not path.is_dir() else path.rmdir()
        self.runtime.rmdir()

    def wayland_socket(self, name):
        listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listening.bind(str(self.runtime / name))
        listening.listen()
        self.sockets.append(listening)

    def stale_wayland_socket(self, name):
        """A socket file that nothing listens on, as a compositor that crashed leaves it."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as closed:
            closed.bind(str(self.runtime / name))

    def check(self, environment):
        return subprocess.run([str(CHECK_DISPLAY)], env=environment, capture_output=True,
                              text=True, timeout=30)

    def test_no_display_is_one_line_naming_what_is_missing(self):
        runtime = str(self.runtime)
        (self.runtime / "not-a-socket").write_text("")
        self.stale_wayland_socket("stale-0")
        rows = {
            "nothing at all": (
                environment_without_display(),
                "kestrune: no display to open a window on: DISPLAY is not set and "
                "XDG_RUNTIME_DIR is not set, so there is no Wayland socket"),
            "empty runtime folder": (
                environment_without_display(XDG_RUNTIME_DIR=runtime),
                "kestrune: no display to open a window on: DISPLAY is not set and "
                f"there is no Wayland socket at {runtime}/wayland-0"),
            "empty DISPLAY": (
                environment_without_display(DISPLAY="", XDG_RUNTIME_DIR=runtime),
                "kestrune: no display to open a window on: DISPLAY is not set and "
                f"there is no Wayland socket at {runtime}/wayland-0"),
            "named Wayland display that is a plain file": (
                environment_without_display(XDG_RUNTIME_DIR=runtime,
                                            WAYLAND_DISPLAY="not-a-socket"),
                "kestrune: no display to open a window on: DISPLAY is not set and "
                f"there is no Wayland socket at {runtime}/not-a-socket"),
            "Wayland socket that nothing listens on": (
                environment_without_display(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="stale-0"),
                "kestrune: no display to open a window on: DISPLAY is not set and "
                f"the Wayland socket at {runtime}/stale-0 accepts no connection"),
        }
        display = unused_display()
        rows["X display nobody serves"] = (
            environment_without_display(DISPLAY=display, XDG_RUNTIME_DIR=runtime),
            f"kestrune: no display to open a window on: the X display \"{display}\" cannot be "
            f"opened and there is no Wayland socket at {runtime}/wayland-0")
        for name, (environment, message) in rows.items():
            with self.subTest(name):
                result = self.check(environment)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr, message + "\n")

    def test_a_display_passes_silently(self):
        self.wayland_socket("wayland-0")
        self.wayland_socket("kestrune-7")
        runtime = str(self.runtime)
        with XvfbServer("64x64x24") as x_server:
            rows = {
                "X display": environment_without_display(DISPLAY=x_server.display),
                "default Wayland socket": environment_without_display(XDG_RUNTIME_DIR=runtime),
                "named Wayland socket": environment_without_display(
                    XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="kestrune-7"),
                "Wayland socket by absolute path": environment_without_display(
                    WAYLAND_DISPLAY=f"{runtime}/kestrune-7"),
                "X display nobody serves, Wayland socket": environment_without_display(
                    DISPLAY=unused_display(), XDG_RUNTIME_DIR=runtime),
            }
            for name, environment in rows.items():
                with self.subTest(name):
                    result = self.check(environment)
                    self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_run_kestrune_stops_before_installing_or_building(self):
        # The default socket is left behind by a compositor that is gone.
        self.stale_wayland_socket("wayland-0")
        # Stand-ins for every tool the install and the build would call first; each leaves a mark.
        tools = self.runtime / "tools"
        tools.mkdir()
        marks = self.runtime / "marks"
        for tool in ("cmake", "apt-get", "sudo", "dpkg-query"):
            stand_in = tools / tool
            stand_in.write_text(f"#!/bin/sh\necho {tool} >> '{marks}'\nexit 1\n")
            stand_in.chmod(stat.S_IRWXU)
        environment = environment_without_display(
            XDG_RUNTIME_DIR=str(self.runtime), PATH=f"{tools}:{os.environ['PATH']}")
        result = subprocess.run([str(RUN_KESTRUNE)], env=environment, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, self.check(environment).stderr)
        self.assertEqual(len(result.stderr.splitlines()), 1)
        self.assertFalse(marks.exists(), marks.read_text() if marks.exists() else "")


if __name__ == "__main__":
    unittest.main()
