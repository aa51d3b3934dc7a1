#!/usr/bin/env python3
"""The web port in real headless Chromium, from disk (file://) and served
(http:// on 127.0.0.1), held against kelvo-frames of the native build:

  - the test mode's title for seeds x settings x frame counts equals
    kelvo-frames' last CRC line, and bad parameters give a one-line error;
  - the running page: letterboxed at 1280 x 720 with black bars, moving, its
    live frame the one kelvo-frames computes for the same seed and steps;
  - the settings panel kept in local storage (and its way back to none), the
    user's own picture (file input and drag and drop, a picture that carries
    colour information taken as it stands, refused files said), full screen
    as a saver that a key, a click, a real mouse move or a touch ends;
  - the glue's pacing on synthetic refresh times; the size budget.

  tests/web/page_test.py KELVO_FRAMES PAGE_DIR WORK_DIR [SCREENSHOT_DIR]

Prints one line per case, PASS and its name or FAIL, its name and why (tabs
between), for tests/web/run.sh to count, and END once every case has run;
no page may log an error or a warning."""

import functools
import gzip
import http.server
import os
import struct
import subprocess
import sys
import threading
import time
import zlib

from chromium import Chromium, ChromiumError

WIDTH, HEIGHT = 512, 384
MOST_BYTES = 1_500_000  # everything the page loads, as served with gzip
PAGE_FILES = ("index.html", "kelvo_page.js", "kelvo.js")


class Failure(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failure(why)


def run_case(name, function, *args):
    try:
        function(*args)
    except (Failure, ChromiumError, subprocess.CalledProcessError, OSError) as error:
        print(f"FAIL\t{name}\t{error}", flush=True)
        return
    print(f"PASS\t{name}", flush=True)


# ---------------------------------------------------------------------------
# PNG files, with the standard library.

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


# The colour information that ImageMagick writes into a PNG by default: a
# gamma of 1/2.2 and sRGB's primaries and white point, which a browser that
# manages colour corrects for and GdkPixbuf ignores.
IMAGEMAGICK_COLOUR = (png_chunk(b"gAMA", struct.pack(">I", 45455)) +
                      png_chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)))


def write_png(path, width, height, colour, extra_chunks=b""):
    """An opaque RGB PNG; colour(x, y) gives (red, green, blue); extra_chunks go before the image data."""
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in colour(x, y)) for y in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  extra_chunks + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


def read_png(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as source:
        data = source.read()
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and colour_type in (2, 6) and body[12] == 0, "an unexpected kind of PNG")
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = 3 if colour_type == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, up_left = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        pixels += line
        previous = line

    def pixel(x, y):
        at = (y * width + x) * channels
        return tuple(pixels[at:at + 3])

    return width, height, pixel


def brightest(pixel, left, top, right, bottom, step=3):
    return max(max(pixel(x, y)) for y in range(top, bottom, step) for x in range(left, right, step))


# ---------------------------------------------------------------------------
# kelvo-frames, the native reference.

class Reference:
    def __init__(self, program, work):
        self.program, self.work, self.count = program, work, 0

    def crc(self, seed, frames, settings_hex, image=None):
        """The last CRC line of kelvo-frames for that run; settings_hex None for no kelvo.ini."""
        self.count += 1
        directory = os.path.join(self.work, f"settings-{self.count}")
        os.makedirs(directory)
        if settings_hex is not None:
            with open(os.path.join(directory, "kelvo.ini"), "wb") as out:
                out.write(bytes.fromhex(settings_hex))
        command = [self.program, "--seed", str(seed), "--frames", str(frames), "--crc", "--settings-dir", directory]
        if image is not None:
            command += ["--image", image]
        lines = subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()
        return lines[-1].split()[1]


def live_run_matches(browser, reference, image=None):
    """The page's live frame is kelvo-frames' for the same seed, settings and steps."""
    state = browser.wait_for("kelvoPage.snapshot() && kelvoPage.snapshot().steps >= 30 && kelvoPage.snapshot()",
                             30, "30 steps of the live run")
    expected = reference.crc(state["seed"], state["steps"], state["settings"], image)
    picture = f" and image {os.path.basename(image)}" if image is not None else ""
    check(state["crc"] == expected, f"live frame {state['steps']} of seed {state['seed']} with settings "
                                    f"{state['settings']}{picture}: CRC {state['crc']}, kelvo-frames {expected}")
    return state


def no_problems(browser):
    check(not browser.problems, "the page logged: " + "; ".join(browser.problems[:3]))


# ---------------------------------------------------------------------------
# Cases.

SEEDS = (1, 1700000000, 4294967295)
SETTINGS = ("0100", "0101", "0102", "02", "")  # "" for no kelvo.ini: a picture at random
COUNTS = (1, 300, 800, 1600, 2600)
# Files no setting of the page writes, as kelvo-frames reads them: an index
# outside 0 to 2, a file cut after its first byte, an unknown mode, extra
# bytes; seeds beyond 32 bits and below 0.
ODD_RUNS = (("-1", "0107", 300), ("123456789", "01", 200), ("3", "03", 400), ("9", "0100ff", 50),
            ("1234567890123", "02", 900))


def test_mode_table(pages, reference, results):
    """Every row of the table, half from disk and half served, in one browser."""
    rows = [(str(seed), settings, COUNTS[(i + j) % len(COUNTS)])
            for i, seed in enumerate(SEEDS) for j, settings in enumerate(SETTINGS)] + list(ODD_RUNS)
    with Chromium() as browser:
        for number, (seed, settings, frames) in enumerate(rows):
            where = ("from disk", "served")[number % 2]
            name = f"test mode: seed {seed}, settings '{settings}', {frames} frames, {where}"

            def row():
                browser.open(pages[number % 2] + f"?seed={seed}&frames={frames}&settings={settings}")
                title = browser.wait_for("document.title.startsWith('kelvo ') && document.title",
                                         30 + frames * 0.05, "the title")
                expected = f"kelvo {frames} {reference.crc(seed, frames, settings or None)}"
                check(title == expected, f"title '{title}', kelvo-frames says '{expected}'")
                check(browser.evaluate("document.getElementById('message').textContent") == title,
                      "the page does not show the title's line")
                no_problems(browser)

            results(name, row)


BAD_QUERIES = (
    ("seed=abc&frames=10&settings=0100", "bad seed 'abc'"),
    ("seed=9223372036854775808&frames=10&settings=0100", "bad seed '9223372036854775808'"),
    ("seed=&frames=10&settings=0100", "bad seed ''"),
    ("seed=1&frames=0&settings=0100", "bad frame count '0'"),
    ("seed=1&frames=100001&settings=0100", "bad frame count '100001'"),
    ("seed=1&frames=12x&settings=0100", "bad frame count '12x'"),
    ("seed=1&frames=10&settings=0g", "bad settings '0g'"),
    ("seed=1&frames=10&settings=010", "bad settings '010'"),
    ("seed=1&frames=10&settings=" + "00" * 257, "bad settings '"),
    ("seed=1&frames=10", "'settings' is missing"),
    ("frames=10&settings=0100", "'seed' is missing"),
    ("seed=1&frames=10&settings=0100&speed=2", "unknown parameter 'speed'"),
    ("seed=1&seed=2&frames=10&settings=0100", "'seed' is given twice"),
    # Control characters escaped as the native programs escape them, the
    # line whole after them.
    ("seed=1&frames=10&settings=%0a", "bad settings '\\n' (kelvo.ini's bytes in hex"),
    ("seed=1&frames=10&settings=%1b%09", "bad settings '\\x1b\\t' (kelvo.ini's bytes in hex"),
    ("seed=%0d7&frames=10&settings=0100", "bad seed '\\r7' (a whole number)"),
    ("seed=1&frames=1%7f&settings=0100", "bad frame count '1\\x7f' (a whole number"),
)


def test_bad_parameters(page):
    with Chromium() as browser:
        for query, reason in BAD_QUERIES:
            browser.open(page + "?" + query)
            title = browser.wait_for("document.title.startsWith('kelvo error: ') && document.title", 10,
                                     f"an error for ?{query[:60]}")
            check(title.startswith("kelvo error: " + reason), f"?{query[:60]} gave '{title}'")
            check("\n" not in title, f"?{query[:60]}: more than one line")
            shown = browser.evaluate("document.getElementById('message').textContent")
            check(shown == title, f"?{query[:60]}: the page shows '{shown}', the title '{title}'")
        no_problems(browser)


def test_missing_program(page_dir, work):
    """Without kelvo.js the page still says what is wrong."""
    lonely = os.path.join(work, "without-program")
    os.makedirs(lonely)
    for name in ("index.html", "kelvo_page.js"):
        with open(os.path.join(page_dir, name), "rb") as source, open(os.path.join(lonely, name), "wb") as out:
            out.write(source.read())
    with Chromium() as browser:
        browser.open("file://" + lonely + "/index.html?seed=1&frames=1&settings=")
        title = browser.wait_for("document.title.startsWith('kelvo error: ') && document.title", 10, "an error")
        check("kelvo.js" in title, f"title '{title}'")


def frame_box(browser):
    return browser.evaluate("(() => { const r = document.getElementById('frame').getBoundingClientRect();"
                            " return [r.x, r.y, r.width, r.height]; })()")


def test_running_page(browser_page, reference, work, screenshots, label):
    with Chromium(1280, 720) as browser:
        browser.open(browser_page)
        live_run_matches(browser, reference)
        # fitFrame(1280, 720): 960 x 720 at x 160, bars left and right.
        check(frame_box(browser) == [160, 0, 960, 720], f"the frame stands at {frame_box(browser)}")
        first = os.path.join(screenshots or work, f"web-page-{label}.png")
        browser.screenshot(first)
        time.sleep(0.5)
        second = os.path.join(work, f"web-page-{label}-later.png")
        browser.screenshot(second)
        width, height, pixel = read_png(first)
        check((width, height) == (1280, 720), f"the screenshot is {width} x {height}")
        # The bars, below the panel, are black; the frame is not.
        below_panel = int(browser.evaluate("document.getElementById('panel').getBoundingClientRect().bottom")) + 2
        check(below_panel < 400, f"the panel reaches down to {below_panel}")
        check(brightest(pixel, 0, below_panel, 160, 720) == 0, "the left bar is not black")
        check(brightest(pixel, 1120, 0, 1280, 720) == 0, "the right bar is not black")
        check(brightest(pixel, 160, 0, 1120, 720) > 100, "the frame is dark")
        _, _, later = read_png(second)
        moved = sum(pixel(x, y) != later(x, y) for y in range(0, 720, 8) for x in range(160, 1120, 8))
        check(moved > 100, f"only {moved} sampled pixels changed in half a second")
        # Another window shape: bars above and below.
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 1000, "height": 1000, "deviceScaleFactor": 1, "mobile": False})
        browser.wait_for("document.getElementById('frame').getBoundingClientRect().y === 125", 5,
                         "the frame at 1000 x 750 between bars above and below")
        check(frame_box(browser) == [0, 125, 1000, 750], f"at 1000 x 1000 the frame stands at {frame_box(browser)}")
        # Served, everything the page loaded is its own three files (the
        # browser keeps no such record of files from disk).
        if browser_page.startswith("http"):
            loaded = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name.split('/').pop())")
            check(sorted(loaded) == ["kelvo.js", "kelvo_page.js"], f"the page loaded {loaded}")
        no_problems(browser)


def radio_point(browser, value):
    # The page makes its choices once the first module has loaded.
    return browser.wait_for(
        f"(() => {{ const radio = document.querySelector('input[name=background][value=\"{value}\"]');"
        " if (radio === null) return null; const r = radio.getBoundingClientRect();"
        " return [r.x + r.width / 2, r.y + r.height / 2]; })()", 10, f"the panel's choice {value}")


# The panel's choices by their radio buttons' values, and the kelvo.ini each keeps.
CHOICE_FILES = {"kelvo": "0100", "checkers": "0101", "logo": "0102", "cycle": "02"}


def shown_choice(browser):
    """The values of the radio buttons shown chosen."""
    return browser.evaluate("[...document.querySelectorAll('input[name=background]')].filter(r => r.checked)"
                            ".map(r => r.value)")


def none_shown(browser, when):
    check(shown_choice(browser) == ["none"], f"{when} the panel shows {shown_choice(browser)} chosen, not none")
    check("random" in browser.evaluate("document.getElementById('settings-note').textContent"),
          f"{when} no word of the random picture")


def test_settings_panel(page, reference):
    with Chromium() as browser:
        browser.open(page)
        state = live_run_matches(browser, reference)
        # The panel offers the choices the core describes, in its order and words.
        offered = browser.evaluate(
            "[...document.querySelectorAll('input[name=background]')].filter(r => r.value !== 'none')"
            ".map(r => r.value + '\\t' + r.parentElement.textContent.trim()).join('\\n') + '\\n'")
        described = browser.evaluate(
            "(async () => { const m = await createKelvo(); const at = m._kelvo_choices(m._kelvo_new_run());"
            " let end = at; while (m.HEAPU8[end] !== 0) end++;"
            " return new TextDecoder().decode(m.HEAPU8.subarray(at, end)); })()")
        check(offered == described, f"the panel offers {offered!r}, the core describes {described!r}")
        check(state["settings"] is None, "a fresh browser has settings")
        none_shown(browser, "in a fresh browser")
        for value in ("checkers", "cycle", "kelvo", "logo"):
            browser.click(*radio_point(browser, value))
            file = CHOICE_FILES[value]
            browser.wait_for(f"kelvoPage.snapshot().settings === '{file}'", 10, f"a run with settings {file}")
            check(browser.evaluate("localStorage.getItem('kelvo.ini')") == file, f"{value} is not kept as {file}")
            check(shown_choice(browser) == [value], f"after {value} the panel shows {shown_choice(browser)}")
        live_run_matches(browser, reference)
        browser.open(page)
        browser.wait_for("kelvoPage.snapshot()", 10, "the page after a reload")
        check(shown_choice(browser) == ["logo"], f"after a reload the panel shows {shown_choice(browser)}")
        state = live_run_matches(browser, reference)
        check(state["settings"] == "0102", f"after a reload the run has settings {state['settings']}")
        # Back to none: the kept file goes, and the next runs pick at random.
        run = browser.evaluate("kelvoPage.snapshot().run")
        browser.click(*radio_point(browser, "none"))
        browser.wait_for(f"kelvoPage.snapshot().run > {run} && kelvoPage.snapshot().settings === null", 10,
                         "a run without settings after none")
        check(browser.evaluate("localStorage.getItem('kelvo.ini')") is None, "none leaves kelvo.ini kept")
        none_shown(browser, "after none")
        live_run_matches(browser, reference)
        browser.open(page)
        state = live_run_matches(browser, reference)
        check(state["settings"] is None, f"after none and a reload the run has settings {state['settings']}")
        none_shown(browser, "after none and a reload")
        # Values the page never writes count as none.
        for stored in ("0107", "0100ff", "01", "zz", ""):
            browser.evaluate(f"localStorage.setItem('kelvo.ini', '{stored}')")
            browser.open(page)
            state = live_run_matches(browser, reference)
            check(state["settings"] is None, f"a stored '{stored}' gave settings {state['settings']}")
            none_shown(browser, f"with '{stored}' stored")
        no_problems(browser)


def test_own_picture(page, reference, work):
    wide = os.path.join(work, "wide.png")  # 1024 x 384: scale 1, the middle 512 columns
    write_png(wide, 1024, 384, lambda x, y: ((x * 7 + y) & 255, (x ^ y) & 255, (y * 3 + x // 4) & 255))
    exact = os.path.join(work, "exact.png")
    write_png(exact, 512, 384, lambda x, y: ((x // 2) & 255, (y * 5) & 255, ((x + y) * 3) & 255))
    # Taken as the file holds it, as GdkPixbuf takes it, not colour-corrected.
    tagged = os.path.join(work, "colour-tagged.png")
    write_png(tagged, 512, 768, lambda x, y: ((x + y) & 255, (x // 2) & 255, (255 - y // 3) & 255),
              IMAGEMAGICK_COLOUR)
    # A name with a control character in it is said on one line.
    not_image = os.path.join(work, "not\tan-image.png")
    with open(not_image, "w") as out:
        out.write("no picture here\n")
    thin = os.path.join(work, "thin.png")
    write_png(thin, 650, 10, lambda x, y: (200, 40, 40))
    empty = os.path.join(work, "empty.png")
    open(empty, "wb").close()
    with Chromium() as browser:
        browser.open(page)
        browser.click(*radio_point(browser, "checkers"))
        browser.wait_for("kelvoPage.snapshot().settings === '0101'", 10, "a run with Checkers")
        browser.set_files("#picture", [wide])
        browser.wait_for("kelvoPage.snapshot().ownPicture", 10, "a run with the picture from the file input")
        live_run_matches(browser, reference, wide)
        check(not browser.evaluate("document.getElementById('built-in').hidden"), "no way back to the built-in ones")
        run = browser.evaluate("kelvoPage.snapshot().run")
        browser.set_files("#picture", [tagged])
        browser.wait_for(f"kelvoPage.snapshot().run > {run}", 10, "a run with the colour-tagged picture")
        live_run_matches(browser, reference, tagged)
        # Dropped on the page, and in cycle mode.
        browser.click(*radio_point(browser, "cycle"))
        browser.wait_for("kelvoPage.snapshot().settings === '02'", 10, "a run in cycle mode")
        run = browser.evaluate("kelvoPage.snapshot().run")
        browser.drop_files(640, 360, [exact])
        browser.wait_for(f"kelvoPage.snapshot().run > {run}", 10, "a new run with the dropped picture")
        live_run_matches(browser, reference, exact)
        # Files that cannot be used are said; the run goes on.
        for path, reason in ((not_image, "cannot read it as an image"), (thin, "too thin to cover the screen"),
                             (empty, "the file is empty")):
            before = browser.evaluate("kelvoPage.snapshot()")
            browser.set_files("#picture", [path])
            said = browser.wait_for("document.getElementById('picture-message').textContent", 10,
                                    f"a word about {os.path.basename(path)}")
            name = os.path.basename(path).replace("\t", "\\t")
            check(said.startswith(f"cannot use image '{name}': ") and reason in said,
                  f"for {name} the page says '{said}'")
            after = browser.evaluate("kelvoPage.snapshot()")
            check(after["seed"] == before["seed"] and after["steps"] >= before["steps"] and after["ownPicture"],
                  "the run did not go on as it was")
        browser.click(*browser.evaluate("(() => { const r = document.getElementById('built-in')"
                                        ".getBoundingClientRect(); return [r.x + 5, r.y + 5]; })()"))
        browser.wait_for("kelvoPage.snapshot().ownPicture === false", 10, "a run with the built-in pictures")
        live_run_matches(browser, reference)
        no_problems(browser)


def test_full_screen_saver(page):
    # At 1280 x 720 the frame is 960 x 720 between bars: a screen pixel is
    # 8/15 of a frame pixel, and the saver's box round the rest point reaches
    # two frame pixels left, one right, one up and one down.
    endings = (
        ("a key", lambda b, at: b.key()),
        ("a mouse button", lambda b, at: (b.mouse("mousePressed", 700, 400, "left", 1, 1),
                                          b.mouse("mouseReleased", 700, 400, "left", 0, 1))),
        ("a real mouse move", lambda b, at: b.mouse("mouseMoved", 800, 500)),
        ("a short move (five screen pixels)", lambda b, at: b.mouse("mouseMoved", at[0] + 5, at[1])),
        ("a touch", lambda b, at: b.touch(640, 360)),
    )
    with Chromium() as browser:
        browser.open(page)
        browser.wait_for("kelvoPage.snapshot()", 10, "the run")
        button = browser.evaluate("(() => { const r = document.getElementById('full-screen')"
                                  ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for what, end in endings:
            browser.click(*button)
            browser.wait_for("document.fullscreenElement !== null && document.fullscreenElement.id === 'stage'", 5,
                             "full screen")
            check(browser.evaluate("getComputedStyle(document.getElementById('stage')).cursor") == "none",
                  "the pointer shows in full screen")
            # The pointer settling a screen pixel either way does not end it,
            # whether it rests where it was clicked or where it first moved.
            for dx, dy in ((1, 1), (-1, 0), (1, 0), (0, 1)):
                browser.mouse("mouseMoved", button[0] + dx, button[1] + dy)
            time.sleep(0.3)
            check(browser.evaluate("document.fullscreenElement !== null"), "a move of a pixel ended full screen")
            # Alt is a system key, which the saver lets pass.
            browser.key("Alt", "AltLeft", 18)
            time.sleep(0.1)
            check(browser.evaluate("document.fullscreenElement !== null"), "Alt ended full screen")
            end(browser, button)
            browser.wait_for("document.fullscreenElement === null", 5, f"full screen ended by {what}")
            check(browser.evaluate("getComputedStyle(document.getElementById('stage')).cursor") != "none",
                  f"after {what} the pointer stays hidden")
            check(browser.evaluate("kelvoPage.snapshot().saver") is False, f"after {what} the saver goes on")
            browser.mouse("mouseMoved", *button)
        no_problems(browser)


# Refresh times at a rate, with a little jitter, handed to a fresh run's
# glue as the page hands it requestAnimationFrame's; the new frames a second
# it presents.
PACING = """
(async () => {
  const module = await createKelvo();
  const glue = module._kelvo_new_run();
  module._kelvo_settings_file(glue, -1);
  if (!module._kelvo_start(glue, 1)) throw new Error("no run");
  let time = 1000, seed = 7, steps = [];
  const jitter = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return (seed / 2147483648 - 0.5) * 0.6; };
  const run = (rate, seconds) => {
    const end = time + seconds * 1000;
    for (; time < end; time += 1000 / rate) if (module._kelvo_refresh(glue, time + jitter())) steps.push(time);
  };
  const perSecond = (from, to) => steps.filter(t => t >= from && t < to).length / ((to - from) / 1000);
  BODY
})()
"""


def test_pacing(page):
    # 90 Hz itself lies on the boundary, where the measured rate decides:
    # the core's table test has it.
    rates = {50: 50, 59.94: 59.94, 60: 60, 75: 75, 89: 89, 91: 45.5, 100: 50, 119.88: 59.94, 120: 60, 144: 72,
             165: 55, 240: 60, 360: 60}
    with Chromium() as browser:
        browser.open(page)
        browser.wait_for("kelvoPage.snapshot()", 10, "the run")
        for rate, expected in rates.items():
            got = browser.evaluate(PACING.replace("BODY", f"run({rate}, 12); return perSecond(3000, 13000);"))
            check(abs(got - expected) <= 0.2, f"at {rate} Hz {got} steps a second, not {expected}")
        # A rate that changes mid-run: 60 Hz, then 144 Hz.
        got = browser.evaluate(PACING.replace("BODY", "run(60, 5); run(144, 10); "
                                                      "return [perSecond(3000, 6000), perSecond(9000, 16000)];"))
        check(abs(got[0] - 60) <= 0.5 and abs(got[1] - 72) <= 0.5, f"60 then 144 Hz gave {got} steps a second")
        # A hidden tab: no refreshes for 10 s, then the same pace as before,
        # with no burst to catch up.
        got = browser.evaluate(PACING.replace("BODY", "run(144, 5); time += 10000; const back = time; run(144, 5); "
                                                      "return [perSecond(back, back + 250), perSecond(back, back + 1000), "
                                                      "perSecond(back + 1000, back + 5000)];"))
        check(got[0] <= 76 and got[1] <= 73 and got[2] == 72, f"after a hidden tab at 144 Hz (steps a second "
                                                               f"in its first 1/4 s, first s, next 4 s): {got}")
        no_problems(browser)


def test_size_budget(page_dir):
    sizes = {}
    for name in PAGE_FILES:
        with open(os.path.join(page_dir, name), "rb") as source:
            sizes[name] = len(gzip.compress(source.read(), 9))
    total = sum(sizes.values())
    print(f"  gzip sizes: {sizes}, {total} bytes in all", flush=True)
    check(total <= MOST_BYTES, f"{total} bytes with gzip, more than {MOST_BYTES}")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    program, page_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    screenshots = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=page_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    from_disk = "file://" + os.path.join(page_dir, "index.html")
    served = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    reference = Reference(program, work)

    run_case("size budget: the page's files with gzip at most 1.5 MB", test_size_budget, page_dir)
    run_case("running page from disk: letterboxed at 1280 x 720, moving, its frames kelvo-frames'",
             test_running_page, from_disk, reference, work, screenshots, "disk")
    run_case("running page served: letterboxed at 1280 x 720, moving, its frames kelvo-frames'",
             test_running_page, served, reference, work, screenshots, "served")
    test_mode_table((from_disk, served), reference, run_case)
    run_case("test mode: bad parameters give one line on the page and in the title", test_bad_parameters, served)
    run_case("without kelvo.js the page says so", test_missing_program, page_dir, work)
    run_case("settings panel: the four choices kept in local storage, and none for a random picture",
             test_settings_panel, served, reference)
    run_case("your own picture: file input and drag and drop, colour information ignored, refused files said",
             test_own_picture, served, reference, work)
    run_case("full screen as a saver: pointer hidden; a key, a click, a real move or a touch ends it, Alt does not",
             test_full_screen_saver, from_disk)
    run_case("pacing: about 60 steps a second at any refresh rate, no burst after a hidden tab",
             test_pacing, from_disk)
    server.shutdown()
    print("END", flush=True)


if __name__ == "__main__":
    main()
