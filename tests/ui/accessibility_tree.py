#!/usr/bin/env python3
"""What a screen reader finds in Strandly, read through AT-SPI.

Starts the program on a sample sequence under an X server (Xvfb) and a D-Bus session of its
own, with Qt's accessibility bridge on, and works it as a screen reader's user would: it
checks that the DNA page reads the opened file, presses "Base extraction" and "Complement",
opens the tool windows through their commands, types into the search box through the
editable-text interface (and hears it), checks a primer and reads the report, moves the
caret on the DNA page (and hears it). Then it prints the accessibility tree and fails when:
  - a control (button, check box, spin box, combo box, progress bar, table, text box,
    picture, ...) has no name, or a combo box has only its value for a name (no label
    names it), or two controls of one kind in one window share a name;
  - a control that takes the focus has no role: a "filler" none of whose parts takes the
    focus (a container such as a tab widget passes it on);
  - a text box has no readable text interface;
  - a top-level window is not a window (frame, window, dialog, alert).

    accessibility_tree.py STRANDLY SAMPLE
    accessibility_tree.py --session COMMAND [ARG...]

The second form runs COMMAND in the same setting (Xvfb, a D-Bus session and the AT-SPI bus,
Qt's bridge on) and exits with its status: a Qt Test program there hears the accessibility
events its widgets send.

Exits 77 (skipped) when pyatspi (for the check), dbus-run-session, Xvfb or the AT-SPI bus
launcher is missing. pyatspi comes with the system's Python: run it with /usr/bin/python3.
"""

import importlib.util
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")

# The commands, in order: (role, name). The first two fill the DNA page with letters and the
# Complement page; the primer and similarity commands need letters on the DNA page, shown.
COMMANDS = (
    ("push button", "Base extraction (upper case)"),
    ("push button", "Complement"),
    ("page tab", "DNA"),
    ("menu item", "Search"),
    ("menu item", "Selector"),
    ("menu item", "Primer Search"),
    ("menu item", "Primer Check"),
    ("menu item", "Similarity Search with Gap"),
    ("menu item", "Six frames"),
    ("menu item", "Plasmid Map and Digest..."),
    ("menu item", "Ambiguous Code"),
    ("menu item", "Codon Table"),
)
# Without a sound device the read-out window says so in a message box, whose command returns
# once the box is closed: it is pressed last, and the box's OK with it.
READ_OUT = ("push button", "Read Out")

# Roles whose objects a reader announces by name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "spin button", "combo box",
    "progress bar", "table", "tree table", "tree", "list", "list box", "text", "entry",
    "password text", "slider", "page tab", "page tab list", "menu item", "check menu item",
    "image",
}
# Roles whose names must tell the controls of one window apart.
DISTINCT_ROLES = {"spin button", "combo box", "progress bar", "slider", "text", "entry"}
TEXT_ROLES = {"text", "entry", "password text", "paragraph"}
WINDOW_ROLES = {"frame", "window", "dialog", "alert", "file chooser"}
# Views a reader reaches but cannot read yet: drawn pictures and the six frames, as
# (window, name). Anything else that takes the focus without a role fails.
UNREAD_VIEWS = {
    ("main", "Restriction map picture"),
    ("Six frames", "Frames"),
    ("Six frames", "Map of the open reading frames"),
}
# Enough of a text to see that it reads.
SAMPLE_CHARS = 4096
# Items of a list or table printed, and read at all: the enzyme list alone has hundreds, and
# an item is no control of its own.
SHOWN_ITEMS = 3
READ_ITEMS = 40
ITEM_ROLES = {"list item", "table cell", "tree item", "table row"}
LIST_ROLES = {"list", "list box", "table", "tree", "tree table"}


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


# --- Outside: Xvfb and the D-Bus session -----------------------------------------------------


def outer(inner_args, needs_pyatspi):
    """Checks the tools, then runs this script again with `inner_args` in a D-Bus session of
    its own under an Xvfb of its own."""
    if needs_pyatspi and importlib.util.find_spec("pyatspi") is None:
        skip(f"pyatspi is not importable by {sys.executable} (python3-pyatspi)")
    for tool in ("dbus-run-session", "dbus-send", "Xvfb"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not any(os.access(p, os.X_OK) for p in BUS_LAUNCHERS):
        skip("the AT-SPI bus launcher is not installed (at-spi2-core)")

    with tempfile.TemporaryDirectory(prefix="strandly-a11y-") as home:
        xvfb, display = start_xvfb()
        if xvfb is None:
            skip("Xvfb did not start")
        try:
            env = dict(os.environ)
            for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                         "QT_QPA_PLATFORM", "NO_AT_BRIDGE", "XAUTHORITY"):
                env.pop(name, None)
            runtime = os.path.join(home, "run")
            os.mkdir(runtime, 0o700)
            env.update({
                "DISPLAY": f":{display}",
                "XDG_RUNTIME_DIR": runtime,
                # The program's settings stay in this run's own folder.
                "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"),
            })
            try:
                run = subprocess.run(
                    ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                     *inner_args],
                    env=env, timeout=90)
            except subprocess.TimeoutExpired:
                print("FAIL: the check did not end within 90 s")
                return 1
            return run.returncode
        finally:
            xvfb.terminate()
            try:
                xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                xvfb.kill()
                xvfb.wait()


def start_xvfb():
    """(process, display) of an Xvfb on a free display, or (None, None).

    A display far from the usual :0 and :99, so that an X server another program starts by
    number does not meet this one."""
    for _ in range(5):
        display = random.randint(200, 4000)
        if os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", f":{display}", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        if wait_for_display(read_fd, xvfb):
            return xvfb, display
        xvfb.kill()
        xvfb.wait()
    return None, None


def wait_for_display(fd, xvfb):
    """True once Xvfb writes its display number (it then takes connections)."""
    data = b""
    deadline = time.monotonic() + 15
    os.set_blocking(fd, False)
    try:
        while time.monotonic() < deadline and xvfb.poll() is None:
            try:
                chunk = os.read(fd, 64)
            except BlockingIOError:
                chunk = None
            if chunk:
                data += chunk
                if data.endswith(b"\n"):
                    return True
            else:
                time.sleep(0.05)
        return False
    finally:
        os.close(fd)


# --- Inside the D-Bus session ----------------------------------------------------------------


def retry(what, seconds, step=0.2):
    """what() until it returns something true (errors count as not yet); None on timeout."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            result = what()
            if result:
                return result
        except Exception:  # noqa: BLE001 - a half-registered object raises anything
            pass
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


def children(acc, limit=None):
    try:
        count = acc.childCount if limit is None else min(acc.childCount, limit)
    except Exception:  # noqa: BLE001
        return []
    found = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:  # noqa: BLE001
            child = None
        if child is not None:
            found.append(child)
    return found


def walk(acc, depth=0):
    """(object, depth, parent role) of `acc` and everything under it."""
    stack = [(acc, depth, "")]
    while stack:
        node, level, parent_role = stack.pop()
        yield node, level, parent_role
        try:
            role = node.getRoleName()
        except Exception:  # noqa: BLE001
            role = ""
        below = children(node, READ_ITEMS if role in LIST_ROLES else None)
        for child in reversed(below):
            stack.append((child, level + 1, role))


def find(root, role, name):
    for acc, _, _ in walk(root):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    return None


def text_of(acc, limit=SAMPLE_CHARS):
    """(character count, the first characters) of a text object; raises when it cannot."""
    text = acc.queryText()
    count = text.characterCount
    return count, text.getText(0, min(count, limit))


def start_bus_launcher():
    """The accessibility bus, before the program: Qt's bridge turns on only when it finds the
    bus already registered on the session bus."""
    launcher = next(p for p in BUS_LAUNCHERS if os.access(p, os.X_OK))
    process = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

    def registered():
        query = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True, timeout=5)
        return "boolean true" in query.stdout

    return process, retry(registered, 10)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def bridged_env():
    """Qt's accessibility bridge on, whether or not a reader asked for it."""
    return dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                QT_QPA_PLATFORM="xcb")


def inner_session(command):
    launcher, ready = start_bus_launcher()
    try:
        if not ready:
            print("FAIL: the accessibility bus did not start")
            return 1
        try:
            return subprocess.run(command, env=bridged_env(), timeout=60).returncode
        except subprocess.TimeoutExpired:
            print(f"FAIL: {command[0]} did not end within 60 s")
            return 1
    finally:
        stop(launcher)


def inner(strandly, sample):
    launcher, ready = start_bus_launcher()
    if not ready:
        stop(launcher)
        print("FAIL: the accessibility bus did not start")
        return 1
    log = tempfile.TemporaryFile("w+")
    program = subprocess.Popen([strandly, sample], env=bridged_env(), stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        return Check(program, sample).run()
    finally:
        stop(program)
        stop(launcher)
        log.seek(0)
        output = log.read().strip()
        if output:
            print("--- the program's output ---")
            print(output[-4000:])


class Check:
    def __init__(self, program, sample):
        import pyatspi
        from gi.repository import GLib

        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.program = program
        self.sample = sample
        self.problems = []
        self.events = []

    def fail(self, problem):
        self.problems.append(problem)

    def run(self):
        app = retry(self.application, 20)
        if app is None:
            print("FAIL: the program did not appear on the accessibility bus within 20 s")
            return 1
        self.check_opened_file(app)
        for role, name in COMMANDS:
            self.press(app, role, name)
        self.press_read_out(app)
        self.wait_for_windows(app)
        self.type_into_search_box(app)
        self.check_a_primer(app)
        self.check_caret_events(app)
        self.check_tree(app)
        for problem in self.problems:
            print(f"FAIL: {problem}")
        if self.problems:
            print(f"{len(self.problems)} problem(s)")
            return 1
        print("every control is named, every text box reads, every window is a window")
        return 0

    def application(self):
        if self.program.poll() is not None:
            raise SystemExit(f"FAIL: the program ended (exit {self.program.returncode})")
        name = os.path.basename(self.program.args[0]).lower()
        for app in children(self.pyatspi.Registry.getDesktop(0)):
            if (app.name or "").lower().startswith(name) and app.childCount > 0:
                return app
        return None

    def page_box(self, app, name):
        """The main window's text box of page `name`, once it holds text."""
        def box():
            for acc, _, _ in walk(app[0]):
                if acc.getRoleName() in TEXT_ROLES and acc.name == name:
                    return acc if text_of(acc, 1)[0] > 0 else None
            return None

        return retry(box, 10)

    def check_opened_file(self, app):
        dna = self.page_box(app, "DNA")
        if dna is None:
            self.fail("the DNA page's text box does not read the opened sequence")
            return
        with open(self.sample, encoding="latin-1") as f:
            expected = f.read().replace("\r\n", "\n").replace("\r", "\n")
        _, shown = text_of(dna, 200)
        if not expected.startswith(shown):
            self.fail(f"the DNA page reads '{shown[:60]}', not the opened file")

    def press(self, app, role, name):
        # A command is offered once the work before it has finished (the primer search once
        # the bases are extracted).
        def enabled():
            found = find(app, role, name)
            found.clear_cache()  # the states as they are now, not as first read
            return found if found.getState().contains(self.pyatspi.STATE_ENABLED) else None

        command = retry(enabled, 5)
        if command is None:
            self.fail(f"no {role} '{name}' to press (or it stays disabled)")
            return False
        try:
            command.queryAction().doAction(0)
        except Exception as error:  # noqa: BLE001
            self.fail(f"{role} '{name}' could not be pressed: {error}")
            return False
        return True

    def press_read_out(self, app):
        from gi.repository import Atspi

        # The command's answer waits for the message box: do not wait for it.
        Atspi.set_timeout(1000, 15000)
        try:
            command = retry(lambda: find(app, *READ_OUT), 5)
            if command is None:
                self.fail("no button 'Read Out' to press")
                return
            try:
                command.queryAction().doAction(0)
            except Exception:  # noqa: BLE001 - no answer while the box is open
                pass
        finally:
            Atspi.set_timeout(25000, 15000)

        def ok_button():
            for window in children(app):
                if window.getRoleName() in ("alert", "dialog"):
                    return find(window, "push button", "OK")
            return None

        ok = retry(ok_button, 3)
        if ok is not None:  # none with a sound device
            ok.queryAction().doAction(0)

    def wait_for_windows(self, app):
        expected = {"Search", "Selector", "Primer Search", "Primer Check",
                    "Similarity Search with Gap Penalty", "Six frames", "Plasmid Map and Digest",
                    "Ambiguous Code", "Codon Table", "Read Out"}

        def shown():
            return expected <= {w.name for w in children(app)}

        if not retry(shown, 10):
            missing = expected - {w.name for w in children(app)}
            self.fail(f"windows did not open: {', '.join(sorted(missing))}")

    def pump(self, seconds, until):
        """Dispatches AT-SPI events until until() holds or `seconds` pass."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            if until():
                return True
            time.sleep(0.05)
        return until()

    def listen(self, event):
        try:
            self.events.append((event.type, event.source.name, event.detail1, event.any_data))
        except Exception:  # noqa: BLE001
            pass

    def type_into_search_box(self, app):
        """Types into the search window's box through the editable-text interface; the box
        says so with a text-changed event."""
        window = next((w for w in children(app) if w.name == "Search"), None)
        if window is None:
            return
        box = None
        for acc, _, _ in walk(window):
            if acc.getRoleName() in TEXT_ROLES and acc.getState().contains(
                    self.pyatspi.STATE_EDITABLE):
                box = acc
                break
        if box is None:
            self.fail("the search window has no editable text box")
            return
        registry = self.pyatspi.Registry
        registry.registerEventListener(self.listen, "object:text-changed:insert")
        try:
            def typed():
                self.events.clear()
                box.queryEditableText().insertText(0, "GAATTC", 6)
                heard = self.pump(1, lambda: any(e[0].startswith("object:text-changed:insert")
                                                 and e[3] == "GAATTC" for e in self.events))
                shown = text_of(box)[1]
                box.queryEditableText().deleteText(0, 6)
                return heard and shown.startswith("GAATTC")

            if not retry(typed, 6, step=0.1):
                self.fail(f"typing GAATTC into '{box.name}' of the search window was not read "
                          "back or not announced")
        finally:
            registry.deregisterEventListener(self.listen, "object:text-changed:insert")

    def check_a_primer(self, app):
        """A primer typed into the primer check window, extracted and checked: the result
        pane reads the report."""
        window = next((w for w in children(app) if w.name == "Primer Check"), None)
        if window is None:
            return
        box = retry(lambda: find(window, "text", "Primer 1 ( 5' to 3' direction)"), 3)
        if box is None:
            self.fail("the primer check window has no box for primer 1")
            return
        primer = "GAATTCGGATCCAAGCTTGC"
        box.queryEditableText().insertText(0, primer, len(primer))
        # Primer 1's extraction comes first in the window; the check takes extracted bases.
        if not (self.press(window, "push button", "Base extraction (upper case)")
                and self.press(window, "push button", "Check (F5)")):
            return
        pane = find(window, "text", "Check Results")
        report = retry(lambda: text_of(pane)[1], 10) if pane is not None else None
        if not report or primer not in report:
            self.fail(f"the primer check's result pane reads '{(report or '')[:60]}', not the "
                      "report on the primer")

    def check_caret_events(self, app):
        """A caret set on the DNA page is where the box says it is, and is announced."""
        dna = self.page_box(app, "DNA")
        if dna is None:
            return
        registry = self.pyatspi.Registry
        registry.registerEventListener(self.listen, "object:text-caret-moved")
        try:
            attempt = [0]

            def moved():
                attempt[0] += 1
                offset = 10 + attempt[0]
                self.events.clear()
                dna.queryText().setCaretOffset(offset)
                heard = self.pump(1, lambda: (("object:text-caret-moved", "DNA", offset, None)
                                              in [(e[0], e[1], e[2], None) for e in self.events]))
                return heard and dna.queryText().caretOffset == offset

            if not retry(moved, 6, step=0.1):
                self.fail("a caret set on the DNA page was not announced where it went")
        finally:
            registry.deregisterEventListener(self.listen, "object:text-caret-moved")

    def check_tree(self, app):
        print(f"application '{app.name}'")
        app.clear_cache()  # the windows open now (the message box is closed)
        for window in children(app):
            try:
                role = window.getRoleName()
            except Exception:  # noqa: BLE001 - closed since it was listed
                continue
            self.check_window(window, role)
        complement = self.page_box(app, "Complement")
        if complement is None:
            self.fail("the Complement page does not read its letters")

    def check_window(self, window, role):
        role_of_window = role
        if role not in WINDOW_ROLES:
            self.fail(f"top-level '{window.name}' is a {role}, not a window")
        names = {}
        items_shown = {}
        for acc, depth, parent_role in walk(window):
            try:
                role = acc.getRoleName()
                name = acc.name or ""
                states = acc.getState()
            except Exception as error:  # noqa: BLE001
                self.fail(f"an object in '{window.name}' cannot be read: {error}")
                continue
            where = f"{role} in '{window.name}'"
            line = f"{'  ' * (depth + 1)}{role} '{name}'"
            flags = [word for state, word in ((self.pyatspi.STATE_FOCUSABLE, "focusable"),
                                              (self.pyatspi.STATE_EDITABLE, "editable"),
                                              (self.pyatspi.STATE_READ_ONLY, "read-only"))
                     if states.contains(state)]
            if flags:
                line += f" [{', '.join(flags)}]"
            if role in TEXT_ROLES:
                try:
                    characters, shown = text_of(acc)
                    if len(shown) != min(characters, SAMPLE_CHARS):
                        self.fail(f"{where} '{name}' reads {len(shown)} of {characters} "
                                  "characters")
                    line += f" text({characters}): '{shown[:40]}'".replace("\n", "\\n")
                except Exception as error:  # noqa: BLE001
                    self.fail(f"{where} '{name}' has no readable text: {error}")
            if role in ITEM_ROLES:
                key = (depth, parent_role)
                items_shown[key] = items_shown.get(key, 0) + 1
                if items_shown[key] == SHOWN_ITEMS + 1:
                    print(f"{'  ' * (depth + 1)}...")
                if items_shown[key] <= SHOWN_ITEMS:
                    print(line)
            else:
                print(line)

            # The list that pops up from a combo box is the toolkit's; the box has the name.
            if role == "list" and parent_role == "combo box":
                continue
            if role in NAMED_ROLES and not name.strip():
                self.fail(f"unnamed {where}")
            if (role in ("filler", "unknown", "panel") and "focusable" in flags
                    and (self.window_key(window, role_of_window), name) not in UNREAD_VIEWS
                    and not self.passes_focus_on(acc)):
                self.fail(f"{where} '{name}' takes the focus but has no role")
            # On Linux a combo box's name is its value, by the toolkit's design; what it
            # chooses is told by the label it is labelled by.
            if role == "combo box" and not self.labelled(acc) and any(
                    item.name == name for item in self.combo_items(acc)):
                self.fail(f"{where} is named only by its value '{name}' (no label names it)")
            if role in DISTINCT_ROLES and name:
                names.setdefault((role, name), 0)
                names[(role, name)] += 1
        for (role, name), times in names.items():
            if times > 1:
                self.fail(f"{times} controls ({role}) in '{window.name}' are all named '{name}'")

    @staticmethod
    def window_key(window, role):
        # The main window's title is the file it shows.
        return "main" if role == "frame" and "/" in (window.name or "") else window.name

    def passes_focus_on(self, acc):
        for part, _, _ in walk(acc):
            if part is not acc and part.getState().contains(self.pyatspi.STATE_FOCUSABLE):
                return True
        return False

    def labelled(self, acc):
        for relation in acc.getRelationSet():
            if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY:
                for i in range(relation.getNTargets()):
                    if (relation.getTarget(i).name or "").strip():
                        return True
        return False

    @staticmethod
    def combo_items(combo):
        for lst in children(combo):
            yield from children(lst)


def main(argv):
    if len(argv) == 4 and argv[1] == "--inner":
        return inner(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "--inner-session":
        return inner_session(argv[2:])
    if len(argv) >= 3 and argv[1] == "--session":
        return outer(["--inner-session", os.path.abspath(argv[2]), *argv[3:]], False)
    if len(argv) != 3:
        print(__doc__)
        return 2
    strandly, sample = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    if not os.access(strandly, os.X_OK):
        print(f"FAIL: no program at {strandly}")
        return 1
    return outer(["--inner", strandly, sample], True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
