#!/usr/bin/python3
# Starts the built program under the running X server, opens the Help menu
# from the menu bar, chooses "About Tessaryn Art" with the mouse and checks
# that the menu's picture is gone from the window while the about box is open.
#
#   help_menu_check.py <program>
#
# Without a DISPLAY the check runs itself inside a private Xvfb. The
# program gets a private HOME and runtime folder (no real settings, no
# running copy taking the start over). Positions are relative to the window:
# the menu bar's items are laid out from its left edge in the kit's font.
import os
import subprocess
import sys
import tempfile
import time

from PIL import ImageChops, ImageGrab

HELP_ITEM = (210, 12)          # "Help" in the menu bar
ABOUT_ITEM = (230, 37)         # the menu's first item
ABOUT_ITEM_ROW = (200, 31, 360, 43)  # most of that item's row
MENU_LOWER_PART = (190, 80, 370, 128)  # the last two items: never under the mouse


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def grab(box):
    return ImageGrab.grab(bbox=box).convert("RGB")


def wait_for(condition, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


def click_until(condition, attempts, seconds_each):
    for _ in range(attempts):
        xdotool("click", "1")
        if wait_for(condition, seconds_each):
            return True
    return False


def share_differing(a, b):
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 16 else 0)
    return difference.histogram()[255] / float(a.width * a.height)


def main():
    program = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-noreset -screen 0 1920x1080x24", sys.executable, *sys.argv])
    home = tempfile.mkdtemp()
    os.mkdir(os.path.join(home, "runtime"), 0o700)
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    process = subprocess.Popen([program], env=environment)
    try:
        window = []
        def shown():
            ids = xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()
            window[:] = [i for i in ids if xdotool("getwindowname", i) == "Tessaryn Art"][:1]
            return bool(window)
        if not wait_for(shown, 90):
            print("help menu check: no window titled \"Tessaryn Art\"", file=sys.stderr)
            return 1
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window[0]).splitlines())
        left, top = int(geometry["X"]), int(geometry["Y"])
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        def at(box):
            return (left + box[0], top + box[1], left + box[2], top + box[3])
        middle = at((width // 3, height // 3, 2 * width // 3, 2 * height // 3))

        # Start-up has finished drawing when two grabs a moment apart agree.
        previous = [grab(at((0, 0, width, height)))]
        def settled():
            current = grab(at((0, 0, width, height)))
            same = ImageChops.difference(current, previous[0]).getbbox() is None
            previous[0] = current
            return same
        wait_for(settled, 30)
        before = grab(at(MENU_LOWER_PART))
        canvas = grab(middle)

        # A click that reaches the program before its menu bar takes mouse
        # input is lost: click again while the menu stays closed.
        def menu_open():
            return share_differing(grab(at(MENU_LOWER_PART)), before) > 0.5
        xdotool("mousemove", str(left + HELP_ITEM[0]), str(top + HELP_ITEM[1]))
        if not click_until(menu_open, attempts=6, seconds_each=10):
            print("help menu check: the Help menu did not open", file=sys.stderr)
            return 1
        # The menu has finished drawing when two grabs a moment apart agree.
        previous[0] = grab(at((0, 0, width, height)))
        wait_for(settled, 30)
        menu = grab(at(MENU_LOWER_PART))

        # A menu acts on a click only over the item it has lit, and it lights the
        # item under the pointer on its own next turn: wait for that, then click.
        about = at(ABOUT_ITEM_ROW)
        unlit = grab(about)
        xdotool("mousemove", str(left + ABOUT_ITEM[0]), str(top + ABOUT_ITEM[1]))
        if not wait_for(lambda: share_differing(grab(about), unlit) > 0.2, 20):
            print("help menu check: the menu's first item did not light up under the pointer", file=sys.stderr)
            return 1
        xdotool("click", "1")
        if not wait_for(lambda: share_differing(grab(middle), canvas) > 0.05, 20):
            print("help menu check: the about box did not open", file=sys.stderr)
            return 1
        if not wait_for(lambda: share_differing(grab(at(MENU_LOWER_PART)), menu) > 0.5, 30):
            print("help menu check: the Help menu is still drawn over the window while the about box is open",
                  file=sys.stderr)
            return 1
        print("help menu check: the menu's area was drawn again")
        return 0
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        subprocess.run(["rm", "-rf", home])


if __name__ == "__main__":
    sys.exit(main())
