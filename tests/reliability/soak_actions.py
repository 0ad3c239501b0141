"""What the soak does in its X session and what it checks: random text typed into the edit boxes
(numbers, text that is not a number, numbers beyond every range, equal limits), focus moves,
clicks on Start (also twice in a row, so that the second click lands in the run the first one
started), message boxes dismissed, the view resized, windows minimized and restored, and Exit.

After every action the program must answer a ping within a second, and a message box must go
when it is dismissed; Exit must end the program with status 0.
"""

import random
import subprocess
import time
import xml.etree.ElementTree as ElementTree

from Xlib import error

from soak_session import SoakFailure

ANSWER_WITHIN = 1.0  # seconds the program may take to handle an event
EXIT_WITHIN = 10.0

# Texts typed into the boxes.
VALID = ["30", "20", "-3.5", "3.5", "0", "6.28", "-1.57", "1.57", "90", "180", "270", "360",
         "0.5", "-120", "400", " 2", "2.", ".5", "1e1", "-1E-1", ".", "+7", "0.000001", "45",
         "1e-7", "89.9999999", "14", "1e-320", "-0", "e5"]
NOT_A_NUMBER = ["", "2 ", "1,5", "abc", "--1", "1e", "e", "1.2.3", "0x10", "inf", "nan", "+",
                "-", " ", "3.5x", "1e+", "..", "12a34"]
OUT_OF_RANGE = ["1e309", "-1e400", "1.8e308", "1e4933", "1e5000", "2e38", "-1.8e38", "1e-5000",
                "3e-307", "1" + "0" * 320, "9" * 60]


def random_text(rng):
    kind = rng.choices(["valid", "not a number", "out of range", "random"], [70, 12, 10, 8])[0]
    if kind == "valid":
        return kind, rng.choice(VALID)
    if kind == "not a number":
        return kind, rng.choice(NOT_A_NUMBER)
    if kind == "out of range":
        return kind, rng.choice(OUT_OF_RANGE)
    alphabet = "0123456789.+-eE ,x"
    return kind, "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 12)))


def control_positions(designer_file):
    """The edit boxes and buttons of the control panel: name -> (x, y, width, height, enabled),
    in the panel's client coordinates, as its Designer file places them."""
    controls = {}
    for widget in ElementTree.parse(designer_file).iter("widget"):
        if widget.get("class") not in ("kestrune::TEdit", "kestrune::TButton"):
            continue
        rect = widget.find("property[@name='geometry']/rect")
        values = [int(rect.find(side).text) for side in ("x", "y", "width", "height")]
        enabled = widget.find("property[@name='enabled']/bool")
        controls[widget.get("name")] = (*values, enabled is None or enabled.text != "false")
    return controls


class Soak:
    def __init__(self, session, controls, seed, verbose=False):
        self.session = session
        self.controls = controls
        self.rng = random.Random(seed)
        self.verbose = verbose
        self.counts = {}
        self.latencies = []
        self.view = self.panel = None
        self.minimized = set()
        self.last_action = "none"
        self.exit_took = None

    def click_control(self, name):
        x, y, width, height, _ = self.controls[name]
        px, py, _, _ = self.session.geometry(self.panel)
        self.session.xdotool("mousemove", px + x + width // 2, py + y + height // 2, "click", 1)

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def log(self, text):
        self.last_action = text
        if self.verbose:
            print(f"{time.monotonic() - self.began:8.2f} {text}", flush=True)

    # -- checks ----------------------------------------------------------------------------------

    def check_answers(self):
        """The program is alive and answers a ping to the view within ANSWER_WITHIN."""
        self.session.check_alive()
        latency = self.session.ping(self.view, ANSWER_WITHIN)
        if latency is None:
            self.session.check_alive()
            raise SoakFailure(f"kestrune did not answer a ping within {ANSWER_WITHIN} s")
        self.latencies.append(latency)

    # -- actions ---------------------------------------------------------------------------------

    def dismiss_message_boxes(self):
        session = self.session
        for attempt in range(6):
            boxes = session.message_boxes()
            if not boxes:
                return
            if attempt == 0:
                self.check_answers()  # the box's own event loop answers
            box = boxes[0]
            way = self.rng.choice(["Return", "space", "Escape", "click OK"]) if attempt < 3 \
                else "Return"
            self.log(f"message box: {way}")
            try:
                if way == "click OK":
                    # One OK button, at the bottom right of the box.
                    x, y, width, height = session.geometry(box)
                    session.xdotool("mousemove", x + width - 51, y + height - 23, "click", 1)
                else:
                    session.xdotool("windowfocus", "--sync", box.id, "key", way)
            except error.XError:
                pass
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and box.id in session.message_box_ids():
                time.sleep(0.02)
            if box.id not in session.message_box_ids():
                self.count(f"message box dismissed ({way})")
        if session.message_boxes():
            raise SoakFailure("a message box could not be dismissed")

    def type_into_box(self):
        name = self.rng.choice([n for n, c in self.controls.items()
                                if n.startswith("Edit") and c[4]])
        kind, text = random_text(self.rng)
        self.click_control(name)
        how = self.rng.choice(["ctrl+a", "Home shift+End", "End", "BackSpace"])
        if how == "BackSpace":
            self.session.xdotool("key", "End", *(["BackSpace"] * 12))
        else:
            self.session.xdotool("key", *how.split())
        if text:
            self.session.xdotool("type", "--delay", 3, "--", text)
        self.count(f"typed ({kind})")
        self.log(f"typed {text!r} into {name}")

    def fill_boxes(self, texts):
        for name, text in texts.items():
            self.click_control(name)
            self.session.xdotool("key", "ctrl+a")
            self.session.xdotool("type", "--delay", 3, "--", text)

    def ordinary_entries(self):
        """Numbers that draw into every box, as a user who starts over would type them."""
        texts = {"EditAlfa": str(self.rng.randint(1, 359)), "EditBeta": str(self.rng.randint(1, 89)),
                 "EditX1": "-3.5", "EditX2": "3.5", "EditY1": "-3.5", "EditFi1": "0",
                 "EditFi2": self.rng.choice(["6.28", "3", "1"]), "EditPsi1": "-1.57",
                 "EditPsi2": self.rng.choice(["1.57", "0.5"])}
        self.fill_boxes(texts)
        self.count("typed (ordinary entries)")
        self.log("typed ordinary entries")

    def endless_run(self):
        """Ordinary numbers, but the same number for both limits of fi or psi, and Start: a run
        that never ends, with everything after it happening inside it."""
        lower, upper = self.rng.choice([("EditFi1", "EditFi2"), ("EditPsi1", "EditPsi2")])
        text = self.rng.choice(["1", "0", "-0.5"])
        self.fill_boxes({"EditAlfa": "30", "EditBeta": "20", "EditX1": "-3.5", "EditX2": "3.5",
                         "EditY1": "-3.5", "EditFi1": "0", "EditFi2": "6.28", "EditPsi1": "-1.57",
                         "EditPsi2": "1.57", lower: text, upper: text})
        self.click_control("Start_Button")
        self.count("endless run started")
        self.log(f"endless run: {text} into {lower} and {upper}, Start")

    def change_focus(self):
        way = self.rng.choice(["Tab", "shift+Tab", "click a box", "click the view"])
        if way in ("Tab", "shift+Tab"):
            self.session.xdotool("key", way)
        elif way == "click a box":
            self.click_control(self.rng.choice(["EditX1", "EditX2", "EditY1", "EditAlfa"]))
        else:
            x, y, width, height = self.session.geometry(self.view)
            self.session.xdotool("mousemove", x + width // 2, y + height // 2, "click", 1)
        self.count(f"focus ({way})")
        self.log(f"focus: {way}")

    def click_start(self):
        twice = self.rng.random() < 0.3
        self.click_control("Start_Button")
        if twice:
            time.sleep(self.rng.uniform(0, 0.15))
            self.click_control("Start_Button")
            self.count("Start clicked twice")
        else:
            self.count("Start clicked")
        self.log("Start" + (" twice" if twice else ""))

    def resize_view(self):
        width, height = self.rng.choice([(500, 500), (1, 1), (30, 500), (500, 30), (100, 60),
                                         (self.rng.randint(1, 800), self.rng.randint(1, 600))])
        self.session.xdotool("windowsize", self.view.id, width, height)
        self.count("view resized")
        self.log(f"view resized to {width}x{height}")

    def minimize(self):
        if self.session.window_manager is None:
            return
        which = self.rng.choice(["view", "view", "panel"])
        window = self.view if which == "view" else self.panel
        self.session.xdotool("windowminimize", window.id)
        self.minimized.add(which)
        self.count(f"{which} minimized")
        self.log(f"{which} minimized")
        if which == "view":
            # Minimizing the view minimizes the whole program.
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline and self.session.wm_state(self.panel) != 3:
                time.sleep(0.02)
            if self.session.wm_state(self.panel) == 3:
                self.count("panel minimized with the view")

    def restore(self):
        session = self.session
        # The view first: restoring it restores what was minimized with it.
        for which in ("view", "panel"):
            if which in self.minimized:
                window = self.view if which == "view" else self.panel
                session.xdotool("windowmap", window.id)
                self.count(f"{which} restored")
                self.log(f"{which} restored")
        self.minimized.clear()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and (session.wm_state(self.panel) == 3
                                               or session.wm_state(self.view) == 3):
            time.sleep(0.02)
        if session.wm_state(self.panel) == 3:
            session.xdotool("windowmap", self.panel.id)

    def pause(self):
        time.sleep(self.rng.uniform(0, 0.3))
        self.count("pause")

    # -- the soak --------------------------------------------------------------------------------

    def run(self, program, seconds):
        self.began = time.monotonic()
        session = self.session
        session.start_x_server()
        session.start_window_manager()
        session.start_program(program)
        self.view = session.find("Kestrune")
        self.panel = session.find("Control Panel")
        self.check_answers()

        actions = [(self.type_into_box, 40), (self.ordinary_entries, 5), (self.endless_run, 1),
                   (self.change_focus, 15), (self.click_start, 20), (self.resize_view, 6),
                   (self.minimize, 4), (self.pause, 5)]
        functions, weights = zip(*actions)
        deadline = self.began + seconds
        while time.monotonic() < deadline:
            action = self.rng.choices(functions, weights)[0]
            if self.minimized and action != self.minimize and self.rng.random() < 0.5:
                action = self.restore
            action()
            self.check_answers()
            self.dismiss_message_boxes()

        self.exit()

    def exit(self):
        """Clicks Exit until the program ends. A click can be lost: the click moves the focus out
        of a box, and the fault that SetY2 then reports puts up a message box that takes the
        button's release."""
        clicked = time.monotonic()
        for _ in range(5):
            self.restore()
            self.dismiss_message_boxes()
            self.click_control("Exit_Button")
            clicked = time.monotonic()
            try:
                status = self.session.program.wait(EXIT_WITHIN / 2)
                break
            except subprocess.TimeoutExpired:
                continue
        else:
            raise SoakFailure(f"Exit did not end kestrune within {EXIT_WITHIN} s")
        took = time.monotonic() - clicked
        if status != 0:
            raise SoakFailure(f"Exit ended kestrune with status {status}")
        self.exit_took = took
