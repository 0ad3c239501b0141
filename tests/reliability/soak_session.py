"""The X session the soak drives: a private X server (tests/support/xvfb_server.py), a small window
manager (twm) on it, because without one nothing minimizes a window, and the program; the
program's windows as X sees them, input through xdotool, and the window manager protocol's ping
(_NET_WM_PING). Everything started ends with stop_all(), and with the soak however it ends: each
process is started so that it dies with its parent. The logs of all of them are kept in a folder.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from xvfb_server import XvfbFailure, XvfbServer, end_with_parent  # noqa: E402

try:
    from Xlib import X, display, error, protocol
except ImportError:
    sys.exit("soak: python3-xlib is missing: run tools/install-deps")

# The window manager's settings: no title bars or borders, so that windows sit where the program
# puts them, and no icons to click on: a minimized window comes back when it is mapped again.
TWMRC = """NoTitle
BorderWidth 0
RandomPlacement
UsePPosition "on"
IconifyByUnmapping
NoGrabServer
"""


class SoakFailure(Exception):
    pass


def which(tool):
    # shutil.which passes over folders of PATH that this user may not read.
    return shutil.which(tool) is not None


class XSession:
    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="kestrune-soak-"))
        self.server = None
        self.processes = []  # everything else started, in order
        self.program = None
        self.window_manager = None
        self.async_errors = 0
        self.pings = 0

    # -- processes -------------------------------------------------------------------------------

    def start(self, command, log_name, **options):
        with open(self.folder / log_name, "wb") as log:
            process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, preexec_fn=end_with_parent,
                                       **options)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.server is not None:
            self.server.stop()

    def start_x_server(self):
        self.server = XvfbServer("1024x768x24", log=self.folder / "xvfb.log")
        try:
            self.server.start()
        except XvfbFailure as failure:
            raise SoakFailure(str(failure)) from None
        self.environment = dict(os.environ, DISPLAY=self.server.display,
                                QT_QPA_PLATFORM="xcb")
        self.environment.pop("WAYLAND_DISPLAY", None)
        # The program runs in the caller's locale, the X tools in the C locale: twm cannot open its
        # fonts in a UTF-8 locale ("unable to open fontset"), and nothing they do is the program's.
        self.tool_environment = dict(self.environment, LC_ALL="C")
        self.x = display.Display(self.environment["DISPLAY"])
        self.x.set_error_handler(self.on_async_error)
        self.root = self.x.screen().root
        # The program's answers to pings are sent to the root window.
        self.root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.atoms = {name: self.x.intern_atom(name) for name in
                      ("WM_PROTOCOLS", "_NET_WM_PING", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE")}

    def start_window_manager(self):
        if not which("twm"):
            print("soak: twm is missing, so nothing can be minimized: run tools/install-deps")
            return
        (self.folder / "twmrc").write_text(TWMRC)
        self.window_manager = self.start(["twm", "-f", str(self.folder / "twmrc")], "twm.log",
                                         env=self.tool_environment)
        # twm is up once it holds the root window's substructure redirection.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.window_manager.poll() is not None:
                raise SoakFailure("twm ended: " + self.log_tail("twm.log"))
            if self.root.get_attributes().all_event_masks & X.SubstructureRedirectMask:
                return
            time.sleep(0.05)
        raise SoakFailure("twm did not take over the screen")

    def start_program(self, path):
        self.program = self.start([path], "kestrune.log", env=self.environment)

    def check_alive(self):
        if self.program is not None and self.program.poll() is not None:
            raise SoakFailure(f"kestrune ended on its own with status {self.program.returncode}")

    def keep_screenshot(self):
        if hasattr(self, "tool_environment"):
            subprocess.run(["xwd", "-root", "-silent", "-out", str(self.folder / "screen.xwd")],
                           env=self.tool_environment, check=False, timeout=20,
                           stderr=subprocess.DEVNULL)

    def log_tail(self, name, lines=40):
        path = self.folder / name
        if not path.exists():
            return "(no log)"
        text = path.read_bytes().decode(errors="replace").splitlines()
        return "\n".join(text[-lines:])

    # -- X windows -------------------------------------------------------------------------------

    def on_async_error(self, failure, request):
        # A window that closed between finding it and using it.
        self.async_errors += 1

    def name_of(self, window):
        try:
            name = window.get_full_property(self.atoms["_NET_WM_NAME"], self.atoms["UTF8_STRING"])
            if name is not None:
                return name.value.decode(errors="replace")
            return window.get_wm_name()
        except error.XError:
            return None

    def windows(self):
        """The program's top-level windows that have a name:
        [(name, window, viewable, override_redirect)]."""
        found = []

        def walk(window, depth):
            try:
                children = window.query_tree().children
            except error.XError:
                return
            for child in children:
                name = self.name_of(child)
                if name:
                    try:
                        attributes = child.get_attributes()
                    except error.XError:
                        continue
                    found.append((name, child, attributes.map_state == X.IsViewable,
                                  attributes.override_redirect))
                elif depth < 2:
                    walk(child, depth + 1)  # inside a window manager's frame

        walk(self.root, 0)
        return found

    def find(self, name, deadline_seconds=30):
        deadline = time.monotonic() + deadline_seconds
        while time.monotonic() < deadline:
            for found_name, window, viewable, _ in self.windows():
                if found_name == name and viewable:
                    return window
            self.check_alive()
            time.sleep(0.1)
        raise SoakFailure(f"the window \"{name}\" did not appear")

    def message_boxes(self):
        # The message box is captioned with the program file's name, in lower case; the view
        # window is "Kestrune". Qt's hidden client leader window has the same name but is never
        # mapped.
        return [window for name, window, viewable, override in self.windows()
                if name == "kestrune" and viewable and not override]

    def message_box_ids(self):
        return [box.id for box in self.message_boxes()]

    def geometry(self, window):
        """x, y, width, height of a window's client area on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, g.width, g.height

    def wm_state(self, window):
        state = window.get_full_property(self.atoms["WM_STATE"], self.atoms["WM_STATE"])
        return None if state is None else state.value[0]  # 1 normal, 3 iconic

    # -- input -----------------------------------------------------------------------------------

    def xdotool(self, *arguments):
        command = ["xdotool", *map(str, arguments)]
        try:
            subprocess.run(command, env=self.tool_environment, check=False, timeout=20,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise SoakFailure(f"{' '.join(command)} did not finish within 20 s")

    def ping(self, window, within):
        """Sends the window manager's ping to the window and returns the seconds the program took
        to answer; None when it did not answer within `within` seconds. Qt answers it from the
        event processing of its main thread, so an answer proves that events are being
        handled."""
        self.pings += 1
        serial = self.pings
        ping = protocol.event.ClientMessage(
            window=window, client_type=self.atoms["WM_PROTOCOLS"],
            data=(32, [self.atoms["_NET_WM_PING"], serial, window.id, 0, 0]))
        sent = time.monotonic()
        window.send_event(ping, event_mask=0)
        self.x.flush()
        while True:
            while self.x.pending_events():
                event = self.x.next_event()
                if (event.type == X.ClientMessage
                        and event.client_type == self.atoms["WM_PROTOCOLS"]
                        and event.data[1][0] == self.atoms["_NET_WM_PING"]
                        and event.data[1][1] == serial):
                    return time.monotonic() - sent
            if time.monotonic() - sent > within:
                return None
            time.sleep(0.002)
