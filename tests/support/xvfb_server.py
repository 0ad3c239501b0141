"""The X servers the test scripts start for themselves, by the same rules as the C++ tests'
(tests/support/XvfbServer.h): Xvfb on a display it picks itself (-displayfd), reachable only
through its local socket (-nolisten tcp), and never reset (-noreset). Without -noreset Xvfb resets
whenever its last running client leaves, and the reset drops every connection, also one it has
accepted whose connection setup it has not yet read: a client started just then cannot connect.

The server counts as started once a client has completed the connection setup with it. What it
prints goes to a log that the report of a failure quotes. It ends with stop() (or the end of a
with block), and with the process that started it, even one killed by SIGKILL.
"""

import ctypes
import os
import select
import signal
import socket
import struct
import subprocess
import tempfile
import time


class XvfbFailure(Exception):
    pass


def end_with_parent():
    """Run in a child before exec: the child is killed when its parent dies, even by SIGKILL."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class XConnection:
    """A client's connection to a local X server, made in the server's two steps: the server
    accepts the socket, then reads the client's connection setup and answers it."""

    def __init__(self, number):
        # As libxcb connects: through the abstract socket, else through the one in /tmp/.X11-unix.
        path = f"/tmp/.X11-unix/X{number}"
        self.socket = None
        for address in ("\0" + path, path):
            candidate = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                candidate.connect(address)
            except OSError:
                candidate.close()
                continue
            candidate.settimeout(10)
            self.socket = candidate
            break

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.socket is not None:
            self.socket.close()
            self.socket = None

    @property
    def connected(self):
        return self.socket is not None

    def _read(self, size):
        data = b""
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            if not chunk:
                raise ConnectionResetError("the server closed the connection")
            data += chunk
        return data

    def setup(self):
        """Sends the connection setup and reads the whole answer. Returns "" when the server
        accepts the client, otherwise what went wrong."""
        if self.socket is None:
            return "no connection to the server's socket"
        try:
            # Little-endian byte order, protocol 11.0, no authorization.
            self.socket.sendall(b"l\0" + struct.pack("<HHHH", 11, 0, 0, 0) + b"\0\0")
            head = self._read(8)
            rest = self._read(4 * struct.unpack_from("<H", head, 6)[0])
        except OSError as failure:
            return f"the connection setup failed: {failure}"
        if head[0] == 1:
            return ""
        if head[0] == 0:
            return "the server refused the connection: " + rest[:head[1]].decode(errors="replace")
        return "the server asks for authentication"

    def round_trip(self):
        """A request with a reply (GetInputFocus), answered after the server has handled
        everything that reached it before: connections waiting to be accepted too."""
        try:
            self.socket.sendall(struct.pack("<BBH", 43, 0, 1))
            return self._read(32)[0] == 1
        except (OSError, AttributeError):
            return False

    def closed_by_server(self, seconds):
        """Whether the server closes this connection within `seconds`, while the client sends
        nothing."""
        if self.socket is None:
            return True
        # The server sends nothing before the connection setup: anything to read is the end.
        readable, _, _ = select.select([self.socket], [], [], seconds)
        return bool(readable)


class XvfbServer:
    """An Xvfb of the caller's own. `screen` as Xvfb's -screen option takes it; `log` a file that
    takes what the server prints, a temporary one by default."""

    def __init__(self, screen="1280x1024x24", log=None):
        self.screen = screen
        self.log = log
        self.process = None
        self.number = None
        self._output = None

    @property
    def display(self):
        """The display's name for DISPLAY, e.g. ":12"."""
        return f":{self.number}"

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exception):
        self.stop()

    def start(self):
        """Starts the server and waits (30 s at most) until a client completes the connection
        setup with it. Raises XvfbFailure, with what the server printed, when it does not."""
        self._output = open(self.log, "w+b") if self.log else tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._output,
                stderr=subprocess.STDOUT, preexec_fn=end_with_parent)
        except OSError as failure:
            os.close(read_end)
            os.close(write_end)
            raise XvfbFailure(f"Xvfb could not be run ({failure.strerror}): is it installed? "
                              "(tools/install-deps)") from None
        os.close(write_end)

        # Xvfb writes the number of the display it took once it listens on it.
        deadline = time.monotonic() + 30
        number = b""
        with os.fdopen(read_end, "rb", buffering=0) as numbers:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([numbers], [], [], left)[0]:
                    break
                chunk = numbers.read(16)
                if not chunk:
                    break
                number += chunk
        if not number.endswith(b"\n"):
            self._fail("it named no display within 30 s")
        self.number = int(number)

        while True:
            with XConnection(self.number) as client:
                refusal = client.setup() if client.connected else \
                    "its socket accepts no connection"
            if not refusal:
                return
            if time.monotonic() > deadline or self.process.poll() is not None:
                self._fail(f"display {self.display} took no client: {refusal}")
            time.sleep(0.05)

    def stop(self):
        """Ends the server: SIGTERM, and SIGKILL if it is still there 5 s later."""
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self._output is not None:
            self._output.close()
            self._output = None

    def output(self):
        """What the server has printed so far."""
        if self._output is not None:
            return os.pread(self._output.fileno(), 1 << 20, 0).decode(errors="replace")
        if self.log and os.path.exists(self.log):
            with open(self.log, "rb") as log:
                return log.read().decode(errors="replace")
        return ""

    def _fail(self, why):
        ending = ""
        if self.process.poll() is not None:
            ending = f" (it exited with status {self.process.returncode})"
        output = self.output()
        self.stop()
        raise XvfbFailure(f"Xvfb did not start: {why}{ending}; " +
                          (f"it printed:\n{output}" if output else "it printed nothing"))
