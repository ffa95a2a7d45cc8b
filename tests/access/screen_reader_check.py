#!/usr/bin/python3
"""The main window as a screen reader sees it, through the desktop's own
accessibility stack: the program runs on a private X server with the
accessibility bus of the session bus this runs in (dbus-run-session), and the
system's AT-SPI client library lists the window's elements and presses SAVE
through its action. The emulated keyboard's traffic log must then show the
settings being applied.

    dbus-run-session -- /usr/bin/python3 screen_reader_check.py BIN_DIR

Prints the tree (role and name of every element); exits 0 when every element
has a name and a role that fits it and SAVE applies, 1 otherwise. Every wait
is bounded."""
import os, re, shutil, signal, subprocess, sys, tempfile, time

import pyatspi

DEADLINE = time.monotonic() + 90


def wait_for(what, check, timeout):
    end = min(time.monotonic() + timeout, DEADLINE)
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise SystemExit("gave up waiting for " + what)


def start_x():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        xvfb.kill()
        raise SystemExit("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, depth=0, rows=None):
    rows = [] if rows is None else rows
    rows.append((depth, node))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, rows)
    return rows


def skin_pages(window):
    """The panels of skin pages: panels whose children are the page's elements."""
    return [n for _, n in walk(window) if n.getRoleName() == "panel" and n.childCount > 0]


# Roles an element of each kind may have.
ELEMENT_ROLES = {"push button", "check box", "radio button", "slider", "spin button", "label", "image",
                 "progress bar", "menu button", "push button menu"}

# Elements of the main window whose role and name are known.
EXPECTED = [("push button", "SAVE"), ("push button", "Minimise"), ("push button", "Close"),
            ("push button", "Help"), ("push button", "OK"), ("radio button", "Performance"),
            ("radio button", "Backlight"), ("radio button", "Assignment"), ("image", "Device picture")]


def main():
    bin_dir = sys.argv[1]
    work = tempfile.mkdtemp(prefix="vx-access.")
    program_dir = os.path.join(work, "bin")
    shutil.copytree(bin_dir, program_dir, ignore=shutil.ignore_patterns("config"))
    trace = os.path.join(work, "trace.log")
    xvfb, display = start_x()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", VX70LUM_INSTANCE_DIR=os.path.join(work, "instance"))
    os.makedirs(env["VX70LUM_INSTANCE_DIR"], mode=0o700)
    program = subprocess.Popen([os.path.join(program_dir, "vx70lum"), "Simulate", "Trace=" + trace], env=env,
                               cwd=program_dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        app = wait_for("the program on the accessibility bus", lambda: find_app(program.pid), 40)
        def main_window():
            for w in app:
                pages = skin_pages(w)
                if sum(p.childCount for p in pages) >= 20:
                    return w, pages
            return None
        window, pages = wait_for("the main window's skin pages", main_window, 30)
        print("%s %r" % (window.getRoleName(), window.name))
        elements = []
        for depth, node in walk(window)[1:]:
            print("%s%s %r" % ("  " * depth, node.getRoleName(), node.name))
            if node.parent is not None and node.parent.getRoleName() == "panel" and node.parent in pages:
                elements.append(node)
        if len(elements) < 20:
            failures.append("only %d elements under the skin pages" % len(elements))
        for node in elements:
            if not node.name.strip():
                failures.append("an element without a name (%s)" % node.getRoleName())
            if node.getRoleName() not in ELEMENT_ROLES:
                failures.append("%r has the role %s" % (node.name, node.getRoleName()))
        seen = {(n.getRoleName(), n.name) for n in elements}
        for role, name in EXPECTED:
            if (role, name) not in seen:
                failures.append("no %s named %r" % (role, name))
        def press(node):
            action = node.queryAction()
            names = [action.getName(i).lower() for i in range(action.nActions)]
            print("%r actions: %s" % (node.name, names))
            if "press" not in names:
                failures.append("%r has no press action" % node.name)
                return False
            return action.doAction(names.index("press"))

        # The backlight page through its tab's action, then its brightness through the slider's value.
        backlight = next((n for n in elements if n.name == "Backlight"), None)
        if backlight is not None:
            press(backlight)
            wait_for("the backlight tab to be checked",
                     lambda: backlight.getState().contains(pyatspi.STATE_CHECKED), 10)
        slider = next((n for n in walk(window) if n[1].name == "Brightness" and n[1].getRoleName() == "slider"), None)
        if slider is None:
            failures.append("no Brightness slider")
        else:
            value = slider[1].queryValue()
            start = value.currentValue
            target = start - 1 if start >= value.maximumValue else start + 1
            value.currentValue = target
            wait_for("the brightness to change", lambda: value.currentValue == target, 10)
            print("Brightness %g -> %g (range %g..%g)" % (start, value.currentValue, value.minimumValue,
                                                        value.maximumValue))

        save = next((n for n in elements if n.name == "SAVE"), None)
        if save is None:
            failures.append("SAVE not found")
        else:
            before = os.path.getsize(trace) if os.path.exists(trace) else 0
            if press(save):
                def applied():
                    if not os.path.exists(trace):
                        return None
                    with open(trace, errors="replace") as log:
                        log.seek(before)
                        # the apply: begin write, memory and settings writes, end write
                        lines = [l for l in log.read().splitlines()
                                 if re.search(r"> out \d+ 0[2457] ", l)]
                    return lines or None
                lines = wait_for("the apply in the traffic log", applied, 20)
                print("traffic after SAVE:")
                for line in lines[:6]:
                    print("  " + line)
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
