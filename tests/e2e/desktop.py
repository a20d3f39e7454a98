"""A private X display with an accessibility bus, and the real station driven through it.

The program is a child process on its own Xvfb; its widgets are found by role and name over
AT-SPI (the interface screen readers use), so the tests press the same buttons and type into
the same boxes a clerk does, without depending on pixel positions.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = float(os.environ.get("TOVARIN_E2E_TIMEOUT", "30"))


class Failure(Exception):
    pass


def log(*parts):
    print("e2e:", *parts, flush=True)


class Display:
    """Xvfb on a display number it picks itself (safe next to other test runs)."""

    def __init__(self, size="1280x1024x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.time() + TIMEOUT
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.name
        # The accessibility bus and its registry are up before any program starts, so the
        # program finds them at its start and registers its windows.
        pyatspi.Registry.getDesktop(0).childCount

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


class Station:
    """One run of the program on a program folder."""

    def __init__(self, binary, home, args=(), env=None):
        self.home = home
        e = dict(os.environ)
        e.update({"TOVARIN_HOME": home, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                  "QT_QPA_PLATFORM": "xcb", "LANG": "tr_TR.UTF-8"})
        if env:
            e.update(env)
        self.stdout = open(os.path.join(home, "e2e-stdout.txt"), "ab")
        self.proc = subprocess.Popen([binary, *args], env=e, cwd=home, stdout=self.stdout, stderr=subprocess.STDOUT)
        self.app = None

    def application(self):
        """The program's accessible application (waits for it to register)."""
        if self.app is not None:
            return self.app
        deadline = time.time() + 2 * TIMEOUT  # a first start creates its databases
        seen = []
        while time.time() < deadline:
            self.check_alive()
            desktop = pyatspi.Registry.getDesktop(0)
            seen = []
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                try:
                    if a is None:
                        continue
                    seen.append((a.name, a.get_process_id()))
                    if a.get_process_id() == self.proc.pid:
                        self.app = a
                        return a
                except Exception:
                    pass
            time.sleep(0.2)
        raise Failure(f"the program (pid {self.proc.pid}) never showed a window; applications seen: {seen}")

    def check_alive(self):
        if self.proc.poll() is not None:
            raise Failure(f"the program ended (exit code {self.proc.returncode})")

    def windows(self):
        app = self.application()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def shown(self):
        """The program's top-level windows that are on the screen now."""
        out = []
        for w in self.windows():
            try:
                if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
                    out.append(w)
            except Exception:
                pass  # a window closing while it is asked
        return out

    def window(self, title, timeout=TIMEOUT):
        """The shown top-level window (or dialog) whose title is `title`."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.check_alive()
            for w in self.shown():
                if w.name == title:
                    return w
            time.sleep(0.2)
        raise Failure(f"no window '{title}'; open: {self.titles()}")

    def titles(self):
        return [w.name for w in self.shown()]

    def message(self, contains, timeout=TIMEOUT):
        """The shown dialog one of whose texts contains `contains`; returns (dialog, its texts)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.check_alive()
            for w in self.shown():
                try:
                    texts = all_texts(w)
                except Exception:
                    continue
                if any(contains in t for t in texts):
                    return w, texts
            time.sleep(0.2)
        raise Failure(f"no message with '{contains}'; open: {self.titles()}")

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            shown = [(w.name, all_texts(w)[:6]) for w in self.shown()]
            raise Failure(f"the program did not end; shown: {shown}")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.stdout.close()


def descendants(acc, depth=0):
    yield acc
    if depth > 30:
        return
    for i in range(acc.childCount):
        c = acc.getChildAtIndex(i)
        if c is not None:
            yield from descendants(c, depth + 1)


def all_texts(acc):
    out = []
    for d in descendants(acc):
        if d.name:
            out.append(d.name)
        try:
            t = d.queryText()
            s = t.getText(0, -1)
            if s:
                out.append(s)
        except NotImplementedError:
            pass
        except Exception:
            pass
    return out


def find(acc, role, name=None, timeout=TIMEOUT):
    """The first shown descendant with that role name ("push button", "text", ...) and accessible name."""
    deadline = time.time() + timeout
    while True:
        for d in descendants(acc):
            try:
                if (d.getRoleName() == role and (name is None or d.name == name)
                        and d.getState().contains(pyatspi.STATE_SHOWING)):
                    return d
            except Exception:
                pass
        if time.time() > deadline:
            shown = [d.name for d in descendants(acc)
                     if d.getRoleName() == role and d.getState().contains(pyatspi.STATE_SHOWING)]
            raise Failure(f"no {role} '{name}' in '{acc.name}'; there are {shown}")
        time.sleep(0.2)


def press(acc, role, name):
    b = find(acc, role, name)
    action = b.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Toggle", "toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def answer(window, name):
    """Presses a button of a dialog that closes it, and waits until it is gone."""
    press(window, "push button", name)
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        try:
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                return
        except Exception:
            return
        time.sleep(0.1)
    raise Failure(f"'{window.name}' stayed open after '{name}'; it shows {all_texts(window)}")


def type_into(acc, role, name, text):
    """Puts the focus into the box (as a click would) and replaces its text."""
    box = find(acc, role, name)
    try:
        box.queryComponent().grabFocus()
    except Exception:
        pass
    box.queryEditableText().setTextContents(text)


def screenshot(window_title, path):
    """A PNG of one shown top-level window, found by its title on the X display."""
    match = [str(i) for i in x_window_ids(window_title)]
    if not match:
        raise Failure(f"no X window titled '{window_title}' for the screenshot")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    time.sleep(0.3)  # let the last repaint reach the server
    subprocess.run(["import", "-window", match[-1], path], check=True)
    log("screenshot", path)


def x_window_ids(title):
    """The visible X windows whose title is `title`."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                         capture_output=True, text=True).stdout.split()
    return [int(i) for i in ids
            if subprocess.run(["xdotool", "getwindowname", i], capture_output=True).stdout
            .decode("utf-8", "replace").strip() == title.strip()]


def close_window(title):
    """What the close box of the title bar does: a WM_DELETE_WINDOW message to the window
    (there is no window manager on the test display to send it)."""
    import ctypes
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    deadline = time.time() + TIMEOUT
    ids = x_window_ids(title)
    while not ids and time.time() < deadline:
        time.sleep(0.2)
        ids = x_window_ids(title)
    if not ids:
        names = [subprocess.run(["xdotool", "getwindowname", i], capture_output=True).stdout.decode("utf-8", "replace").strip()
                 for i in subprocess.run(["xdotool", "search", "--name", "."], capture_output=True, text=True).stdout.split()]
        raise Failure(f"no X window titled '{title}' to close; there are {names}")
    dpy = x.XOpenDisplay(None)
    try:
        ev = XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = ids[-1]
        ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        x.XSendEvent(dpy, ids[-1], 0, 0, ctypes.byref(ev))
        x.XFlush(dpy)
    finally:
        x.XCloseDisplay(dpy)


def login(st, user, password):
    """Fills the login dialog and presses its button."""
    dlg = st.window("Pirvo Login")
    type_into(dlg, "text", "Kodu", user)
    type_into(dlg, "password text", "Şifre", password)
    press(dlg, "push button", "Tamam")
    return dlg


def first_login(st, new_password, shots=None):
    """The first login of a new installation: S with no password is made, and has to choose a
    password before the station opens."""
    login(st, "S", "")
    box, _ = st.message("İlk Kullanıcı Kodu S Olarak Eklenmiştir")
    answer(box, "Tamam")
    box, _ = st.message("Şifresiz giriş yapılamaz")
    answer(box, "Tamam")
    change = st.window("Şifre Değiştirme")
    if shots:
        screenshot("Şifre Değiştirme", os.path.join(shots, "e2e-password-change.png"))
    type_into(change, "password text", "Yeni Şifre", new_password)
    type_into(change, "password text", "Yeni Şifre (Tekrar)", new_password)
    press(change, "push button", "Değiştir")
    box, _ = st.message("Onaylıyor musunuz")
    answer(box, "Evet")
    box, _ = st.message("Şifreniz başarı ile değiştirildi")
    answer(box, "Tamam")


def open_db(path):
    """The station's SQLite file, readable here: its collations get plain stand-ins (the checks
    compare exact values only)."""
    con = sqlite3.connect(path)
    for name in ("TRNOCASE", "TSQLDATE"):
        con.create_collation(name, lambda a, b: (a > b) - (a < b))
    return con


def fresh_home(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def run(main):
    """Runs a test function main(args) on its own display, accessibility bus and D-Bus
    session; exit code 1 on a failure."""
    if not os.environ.get("TOVARIN_E2E_SESSION"):
        # The accessibility bus keeps its socket under XDG_RUNTIME_DIR: a folder of our own
        # keeps test runs that overlap from meeting on one bus.
        runtime = tempfile.mkdtemp(prefix="tovarin-e2e-run-")
        env = dict(os.environ, TOVARIN_E2E_SESSION="1", XDG_RUNTIME_DIR=runtime)
        try:
            code = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env).returncode
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(code)
    import argparse
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--shots", required=True)
    p.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    p.add_argument("--keep", action="store_true")
    args = p.parse_args()
    display = Display()
    try:
        main(args)
    except Failure as e:
        log("FAILED:", e)
        # What the screen showed, for whoever reads the failure.
        shot = os.path.join(args.shots, "e2e-failure-" + os.path.basename(sys.argv[0]).replace(".py", ".png"))
        subprocess.run(["import", "-window", "root", shot], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log("screen at the failure:", shot)
        sys.exit(1)
    finally:
        display.close()
