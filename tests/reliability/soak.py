#!/usr/bin/python3
"""A soak of the real Kestrune windows on a private X server, driven with xdotool.

    tests/reliability/soak.py [SECONDS] [--program PATH] [--seed N] [--verbose]
    tools/soak [SECONDS] [--program PATH] [--seed N] [--verbose]     (the same, by hand)

For SECONDS (default 60) it types random text into the edit boxes (numbers, text that is not a
number, numbers beyond every range, equal limits), moves the focus, clicks Start (also twice in a
row, so that the second click lands in the run the first one started), dismisses the message boxes
that faults bring up, resizes the view window, and minimizes and restores it and the control panel.
Then it clicks Exit (soak_actions.py).

It fails when the program ends before Exit, when it leaves an event unanswered for more than a
second, when a message box cannot be dismissed, or when Exit does not end it with status 0 within
ten seconds. That the program answers is checked after every action, and while a message box is
up, with the ping of the window manager protocol (_NET_WM_PING): Qt answers it from the event
processing of its main thread, so an answer proves that events are being handled, inside a run or
a message box too.

The X server picks a free display. A small window manager (twm) runs on it, because without one
nothing minimizes a window. The program (default: build/ui/kestrune), twm and the X server all end
with the soak, however it ends; the program's output is kept in a log whose tail is shown on
failure (soak_session.py).

Needs Xvfb, xdotool, twm and python3-xlib: tools/install-deps installs them.
"""

import argparse
import os
import shutil
import signal
import statistics
import sys
import time
from pathlib import Path

from soak_actions import Soak, control_positions
from soak_session import SoakFailure, XSession, which

ROOT = Path(__file__).resolve().parent.parent.parent


def report(soak, seed, program, passed):
    seconds = time.monotonic() - soak.began if hasattr(soak, "began") else 0
    print(f"soak: {seconds:.0f} s, seed {seed}, program {program}")
    for what in sorted(soak.counts):
        print(f"  {what}: {soak.counts[what]}")
    if soak.latencies:
        print(f"  pings answered: {len(soak.latencies)}, median "
              f"{statistics.median(soak.latencies) * 1000:.1f} ms, slowest "
              f"{max(soak.latencies) * 1000:.1f} ms")
    if passed:
        print(f"  Exit ended kestrune with status 0 after {soak.exit_took * 1000:.0f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("seconds", nargs="?", type=float, default=60)
    parser.add_argument("--program", default=str(ROOT / "build" / "ui" / "kestrune"))
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--verbose", action="store_true", help="print every action")
    arguments = parser.parse_args()
    if not which("xdotool"):
        sys.exit("soak: xdotool is missing: run tools/install-deps")
    if not os.access(arguments.program, os.X_OK):
        sys.exit(f"soak: {arguments.program} is not built: run tools/run-tests or build it")

    # SIGTERM (from ctest's timeout, say) ends the soak through its clean-up, as Ctrl+C does.
    for ending in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, lambda *_: sys.exit("soak: terminated"))
    session = XSession()
    soak = Soak(session, control_positions(ROOT / "ui" / "ControlPanel.ui"), arguments.seed,
                arguments.verbose)
    passed = False
    try:
        soak.run(arguments.program, arguments.seconds)
        passed = True
    except SoakFailure as failure:
        print(f"soak FAILED: {failure}")
        print(f"the last action: {soak.last_action}")
        print("the program's output ends with:\n" + session.log_tail("kestrune.log"))
        session.keep_screenshot()
        print(f"logs and a screenshot are kept in {session.folder}")
    finally:
        session.stop_all()
    if passed:
        shutil.rmtree(session.folder, ignore_errors=True)
    report(soak, arguments.seed, arguments.program, passed)
    print("soak passed" if passed else "soak failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
