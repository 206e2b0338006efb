#!/usr/bin/python3
"""Walks the running program's screens over the accessibility bus, as a keyboard user does.

For each screen it presses Tab from the first stop until the focus comes back to it and prints
every stop: its accessible role and name, and whether it is unnamed, off screen (outside the
window or outside the view that scrolls it) or a trap (Tab never gets back to where it began).

It expects the program (MENSALO_ENVIRONMENT=local) and the service simulator to run on the
display of DISPLAY, with the accessibility bridge on; tools/a11y_walk/run_walk starts both in a
private network namespace, display and session bus and then runs this script.

Usage: a11y_walk.py [--user customer|admin] [--only SCREEN]... [--shots DIR] [--dump]
"""
import argparse
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MAX_STOPS = 90


class Bus:
    def __init__(self):
        self.focused = None
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1 == 1:
            self.focused = event.source

    def pump(self, seconds=0.4):
        end = time.time() + seconds
        context = GLib.MainContext.default()
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def app(self):
        for _ in range(90):
            for candidate in pyatspi.Registry.getDesktop(0):
                if candidate is not None and "mensalo" in (candidate.name or "").lower():
                    return candidate
            time.sleep(1)
        sys.exit("the program is not on the accessibility bus")


def states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


def showing(obj):
    s = states(obj)
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def children(obj):
    try:
        return [c for c in obj if c is not None]
    except Exception:
        return []


def walk_tree(obj, depth=0, state=pyatspi.STATE_SHOWING):
    s = states(obj)
    if s is None or not s.contains(state):
        return
    yield obj, depth
    for child in children(obj):
        yield from walk_tree(child, depth + 1, state)


def find(root, name, role=None, exact=True, patience=15):
    # A busy program answers the bus late: look again for a while.
    end = time.time() + patience
    while True:
        # Also below the fold: what is scrolled away is visible, not showing.
        for obj, _ in walk_tree(root, state=pyatspi.STATE_VISIBLE):
            text = obj.name or ""
            if (text == name if exact else name in text) and (
                    role is None or obj.getRoleName() == role):
                return obj
        if time.time() > end:
            return None
        time.sleep(0.5)


def dump(root):
    for obj, depth in walk_tree(root):
        s = states(obj)
        mark = "F" if s is not None and s.contains(pyatspi.STATE_FOCUSABLE) else " "
        print("  " * depth + f"{mark} [{obj.getRoleName()}] {obj.name!r}")


def extents(obj):
    try:
        e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)
    except Exception:
        return None


def inside(inner, outer, slack=1):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox - slack and y >= oy - slack and x + w <= ox + ow + slack and y + h <= oy + oh + slack


def off_screen(obj, frame):
    """Why the stop is not in view, or None when it is."""
    box = extents(obj)
    if box is None or box[2] <= 0 or box[3] <= 0:
        return "no extent"
    if not showing(obj):
        return "not showing"
    if not inside(box, extents(frame)):
        return "outside the window"
    parent = obj.parent
    while parent is not None and parent != frame:
        if parent.getRoleName() == "viewport":
            view = extents(parent)
            # A view the bridge cannot place (it reports the least integer) says nothing.
            if view is not None and view[0] > -(1 << 30) and not inside(box, view):
                return f"outside its scrolled view ({box} in {view})"
        parent = parent.parent
    return None


def focus_window():
    # Without a window manager the display gives the keyboard to no window by itself.
    subprocess.run("xdotool search --onlyvisible --name Mensalo | head -1 | xargs -r xdotool windowfocus",
                   shell=True, check=False)


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def shot(args, name):
    if args.shots:
        subprocess.run(["import", "-window", "root", os.path.join(args.shots, name + ".png")])


def frame_of(app):
    for _ in range(30):
        for window in children(app):
            if showing(window):
                return window
        time.sleep(0.5)
    sys.exit("the program shows no window")


def identity(obj):
    # The bridge gives every accessible object a path of its own.
    return (getattr(obj, "path", None), obj.getRoleName(), obj.name or "")


def tab_round(bus, app, title, args=None):
    """Tab from the current focus until it comes back; the stops in order."""
    frame = frame_of(app)
    stops = []
    seen = {}
    first = None
    trap = None
    for _ in range(MAX_STOPS):
        bus.focused = None
        key("Tab")
        bus.pump(0.5)
        obj = bus.focused
        if obj is None:
            stops.append(("(none)", "", "focus went nowhere"))
            continue
        ident = None
        for _ in range(3):
            try:
                ident = identity(obj)
                break
            except Exception:
                # The program was busy (a page being built): ask again.
                bus.pump(3)
        if ident is None:
            stops.append(("(no answer)", "", "the program did not answer"))
            continue
        if first is None:
            first = ident
        elif ident == first:
            break
        if ident in seen:
            trap = f"Tab cycles back to stop {seen[ident] + 1} without reaching stop 1"
            break
        seen[ident] = len(stops)
        faults = []
        if not (obj.name or "").strip():
            faults.append("unnamed")
        where = off_screen(obj, frame)
        if where:
            faults.append("off screen: " + where)
            if args is not None and not any("off screen" in s[2] for s in stops):
                shot(args, "walk_" + title.lower().replace(" ", "_") + "_off_screen")
        stops.append((obj.getRoleName(), obj.name or "", ", ".join(faults)))
    else:
        trap = f"no way back to the first stop within {MAX_STOPS} stops"
    print(f"\n## {title}")
    for i, (role, name, faults) in enumerate(stops, 1):
        print(f"{i:3}. {role:14} {name!r}" + (f"  <-- {faults}" if faults else ""))
    if trap:
        print("  TRAP: " + trap)
    return stops, trap


def press(root, name, role="push button", exact=True, wait=2.0, bus=None):
    obj = find(root, name, role, exact)
    if obj is None:
        dump(root)
        raise RuntimeError(f"no {role} {name!r} on screen")
    obj.queryAction().doAction(0)
    if bus is not None:
        bus.pump(wait)
    return obj


def fill(bus, root, name, text, role="text"):
    obj = find(root, name, role)
    if obj is None:
        raise RuntimeError(f"no {role} {name!r} on screen")
    obj.queryComponent().grabFocus()
    bus.pump(0.3)
    type_text(text)
    bus.pump(0.3)


def sign_in(bus, app, number, password):
    frame = frame_of(app)
    press(frame, "Benutzer hinzufügen", exact=False, bus=bus)
    fill(bus, frame, "Kundennummer", number)
    fill(bus, frame, "Passwort / PIN", password, role="password text")
    press(frame, "LOGIN", bus=bus, wait=6)


def open_page(bus, app, entry):
    """Opens a page by its drawer entry and starts the walk from the entry."""
    frame = frame_of(app)
    obj = press(frame, entry, bus=bus, wait=4)
    obj.queryComponent().grabFocus()
    bus.pump(0.5)


CUSTOMER_PAGES = [
    ("Home", "Dashboard"),
    ("Calendar", "Mein Essen"),
    ("Settings", "Einstellungen"),
    ("Invoices", "Rechnungen"),
    ("Profiles", "Benutzerprofile"),
    ("Customer data", "Kundendaten"),
]


def walk_customer(bus, app, args):
    results = []
    frame = frame_of(app)
    wanted = lambda title: not args.only or any(o.lower() in title.lower() for o in args.only)
    if wanted("Login screen"):
        results.append(("Login screen", tab_round(bus, app, "Login screen", args)))
        shot(args, "walk_login")
    sign_in(bus, app, "10001", "Mensa-Demo-1")
    for title, entry in CUSTOMER_PAGES:
        if not wanted(title):
            continue
        open_page(bus, app, entry)
        results.append((title, tab_round(bus, app, title, args)))
        shot(args, "walk_" + title.lower().replace(" ", "_"))
    if wanted("Cart"):
        # The cart opens from the app bar's cart button.
        press(frame, "im Warenkorb", exact=False, bus=bus, wait=4)
        results.append(("Cart", tab_round(bus, app, "Cart", args)))
        shot(args, "walk_cart")
    if not wanted("Change-password dialog"):
        return results
    open_page(bus, app, "Einstellungen")
    press(frame, "Passwort ändern", exact=False, bus=bus, wait=6)
    results.append(("Change-password dialog", tab_round(bus, app, "Change-password dialog", args)))
    shot(args, "walk_change_password")
    key("Escape")
    return results


def walk_admin(bus, app, args):
    sign_in(bus, app, "90001", "Admin-Demo-1")
    bus.pump(6)
    results = [("Management dashboard", tab_round(bus, app, "Management dashboard", args))]
    shot(args, "walk_management_dashboard")
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", choices=["customer", "admin"], default="customer")
    parser.add_argument("--shots", help="folder for a picture of each screen")
    parser.add_argument("--only", action="append", help="walk only this screen (repeatable)")
    parser.add_argument("--dump", action="store_true", help="print the shown tree at the end")
    args = parser.parse_args()
    bus = Bus()
    app = bus.app()
    # The first page loads its parts after the window shows.
    bus.pump(10)
    focus_window()
    results = walk_customer(bus, app, args) if args.user == "customer" else walk_admin(bus, app, args)
    faulty = sum(1 for _, (stops, trap) in results for s in stops if s[2]) + sum(
        1 for _, (_, trap) in results if trap)
    print(f"\n{len(results)} screens, {faulty} faults")
    if args.dump:
        dump(frame_of(app))
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
