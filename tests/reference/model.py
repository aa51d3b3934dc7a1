#!/usr/bin/python3
"""Independent reference model of Kelvo's headless run.

A second implementation of the frame computation, written apart from the C++
core and sharing no code with it, so that a frame-by-frame CRC comparison with
kelvo-frames catches a misreading of the intended behaviour on either side.
Everything that must be bit-exact is done in explicit int32 (wrapping,
arithmetic shifts) or, for the few floating-point values, in double precision
with explicit float32 rounding where the system rounds to single precision.
Run by hand it is about twice as fast with MALLOC_MMAP_THRESHOLD_=33554432
in the environment (compare.py sets it): numpy's large temporaries then stop
costing a map and an unmap each.

Usage mirrors kelvo-frames:
  model.py --seed S --frames N [--crc] [--settings-dir DIR]
           --picture-file I FILE (I = 0, 1, 2)
           [--raw-frame FILE] [--raw-heights FILE] [--trace] [--self-check]
"""

import argparse
import math
import os
import sys
import zlib

import numpy as np

WIDTH = 512
HEIGHT = 384
CELLS = WIDTH * HEIGHT
PICTURE_BYTES = CELLS * 4


class Random:
    """The single linear congruential generator shared by every module."""

    def __init__(self):
        self.state = 1

    def seed(self, value):
        self.state = value & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def round_to_int(value):
    # Python's round() on a float is round-half-to-even, never truncation.
    return int(round(float(value)))


# ---------------------------------------------------------------- drops

_kernel_cache = {}


def drop_kernel(radius, depth):
    """Heights of one drop as a (2r x 2r) int32 array indexed [dy + r, dx + r].

    Offsets run from -r to r - 1 only; cells outside the cap get 0, which
    subtracts nothing, the same as skipping them."""
    key = (radius, depth)
    if key not in _kernel_cache:
        k = np.zeros((2 * radius, 2 * radius), dtype=np.int32)
        for dx in range(-radius, radius):
            for dy in range(-radius, radius):
                q = radius * radius - dx * dx - dy * dy
                if q < 0:
                    continue
                h = math.sqrt(q) / radius * depth
                k[dy + radius, dx + radius] = round_to_int(h)
        _kernel_cache[key] = k
    return _kernel_cache[key]


def stamp_drop(field, x, y, radius, depth):
    if radius <= 0:
        return
    k = drop_kernel(radius, depth)
    # Clip the square to the interior: columns 1..510, rows 1..382.
    c0 = max(x - radius, 1)
    c1 = min(x + radius - 1, WIDTH - 2)
    r0 = max(y - radius, 1)
    r1 = min(y + radius - 1, HEIGHT - 2)
    if c0 > c1 or r0 > r1:
        return
    field[r0:r1 + 1, c0:c1 + 1] -= k[r0 - (y - radius):r1 - (y - radius) + 1,
                                     c0 - (x - radius):c1 - (x - radius) + 1]


# ---------------------------------------------------------------- waves

def propagate(current, previous):
    p = previous
    s = (p[0:-2, 0:-2] + p[0:-2, 1:-1] + p[0:-2, 2:]
         + p[1:-1, 0:-2] + p[1:-1, 2:]
         + p[2:, 0:-2] + p[2:, 1:-1] + p[2:, 2:])
    v = (s >> 2) - current[1:-1, 1:-1]
    current[1:-1, 1:-1] = v - (v >> 6)


# ---------------------------------------------------------------- movers

TRIG_STEPS = 152


def build_trig_tables():
    step = float(np.float32(0.041336745))
    sin_t = []
    cos_t = []
    a = 0.0
    for _ in range(TRIG_STEPS):
        sin_t.append(float(np.float32(math.sin(a))))
        cos_t.append(float(np.float32(math.cos(a))))
        a += step
    return sin_t, cos_t


class Mover:
    def __init__(self):
        self.ticks = 0
        self.duration = 0
        self.state = 0
        self.centre_x = 0
        self.centre_y = 0
        self.step_x = 0
        self.step_y = 0
        self.amplitude_x = 0
        self.amplitude_y = 0
        self.phase_x = 0
        self.phase_y = 0

    def init(self, rng, cx, cy, ax, ay):
        self.state = 1
        self.duration = rng.next() % 2000 + 2000
        self.step_x = 1
        self.step_y = 1
        self.phase_x = 0
        self.phase_y = 0
        self.centre_x = cx
        self.centre_y = cy
        self.amplitude_x = ax
        self.amplitude_y = ay

    def position(self, sin_t, cos_t):
        # Product and sum in double, rounded once to single, then to int.
        x = round_to_int(np.float32(self.amplitude_x * sin_t[self.phase_x] + self.centre_x))
        y = round_to_int(np.float32(self.amplitude_y * cos_t[self.phase_y] + self.centre_y))
        return x, y

    def advance(self, limit_x, limit_y):
        self.phase_x += 1
        if self.phase_x >= TRIG_STEPS:
            self.phase_x = 0
        self.phase_y += 1
        if self.phase_y >= TRIG_STEPS:
            self.phase_y = 0
        self.amplitude_x += self.step_x
        self.amplitude_y += self.step_y
        if self.amplitude_x >= limit_x or self.amplitude_x <= -limit_x:
            self.step_x = -self.step_x
        if self.amplitude_y >= limit_y or self.amplitude_y <= -limit_y:
            self.step_y = -self.step_y

    def run_timer(self, rng, states):
        self.ticks += 1
        if self.ticks >= self.duration:
            self.ticks = 0
            self.state = rng.next() % states
            self.duration = rng.next() % 2000 + 2000


# ---------------------------------------------------------------- shading

_ys, _xs = np.mgrid[1:HEIGHT - 1, 1:WIDTH - 1]
INNER_X = _xs.astype(np.int32)
INNER_Y = _ys.astype(np.int32)


def clamp(values, low, high):
    # Bounds are inclusive; low <= high in every use, so the order of the
    # two tests cannot matter.
    return np.minimum(np.maximum(values, np.int32(low)), np.int32(high))


def shade_frame(frame, h, light_x, light_y, background_flat):
    """frame: (384, 512) uint32, only the interior written."""
    c = h[1:-1, 1:-1]
    sx = c - h[1:-1, 2:]
    sy = c - h[2:, 1:-1]
    ox = INNER_X - np.int32(light_x)
    oy = INNER_Y - np.int32(light_y)
    light = clamp((ox * sx + oy * sy) >> 9, -128, 128)
    d = light - ((ox * ox + oy * oy) >> 9)
    ix = clamp(INNER_X + (sx >> 5), 1, WIDTH - 2)
    iy = clamp(INNER_Y + (sy >> 5), 1, HEIGHT - 2)
    p = background_flat[iy * WIDTH + ix].view(np.int32)
    r = clamp(((p >> 16) & 0xFF) + d, 0, 255)
    g = clamp(((p >> 8) & 0xFF) + d, 0, 255)
    b = clamp((p & 0xFF) + d, 0, 255)
    frame[1:-1, 1:-1] = ((r << 16) | (g << 8) | b).view(np.uint32)


# ---------------------------------------------------------------- pictures

def blend_pictures(channels_from, channels_to, t):
    """Per channel: from + floor((to - from) * t / 256); fourth byte 0."""
    out = np.zeros(channels_from[0].shape, dtype=np.uint32)
    for shift in (16, 8, 0):
        a = channels_from[shift]
        b = channels_to[shift]
        c = a + (((b - a) * np.int32(t)) >> 8)
        out |= (c.astype(np.uint32) & 0xFF) << shift
    return out


def picture_channels(words):
    return {s: ((words >> s) & 0xFF).astype(np.int32) for s in (16, 8, 0)}


def load_picture_file(path):
    data = np.fromfile(path, dtype='<u4')
    if data.size != CELLS:
        raise SystemExit(f"{path}: expected {PICTURE_BYTES} bytes")
    return data.astype(np.uint32)


def to_signed8(byte):
    return byte - 256 if byte >= 128 else byte


# ---------------------------------------------------------------- run

class Run:
    def __init__(self, seed, settings_dir, pictures, trace=False, with_fields=True):
        # Without fields only the random schedule runs (rain modes, mover
        # timers): the draws never depend on the surface, so this is enough
        # to see what a seed does, at a fraction of the cost.
        self.trace = trace
        self.with_fields = with_fields
        self.events = []
        self.rng = Random()

        # 1. Background, created cleared in this build.
        self.background = np.zeros(CELLS, dtype=np.uint32)

        # 2. Settings: seed, default picture draw, then the file overlays it.
        self.display_mode = 1
        self.rng.seed(seed)
        self.picture_index = self.rng.next() % 3
        path = os.path.join(settings_dir, "kelvo.ini") if settings_dir else None
        if path is not None and os.path.isfile(path):
            with open(path, "rb") as f:
                raw = f.read(2)
            first = raw[0] if len(raw) >= 1 else 255
            if first == 1:
                self.display_mode = 1
                self.picture_index = raw[1] if len(raw) >= 2 else 255
            elif first == 2:
                self.display_mode = 2

        # 3. Picture: only single-picture mode with an index 0..2 copies.
        if with_fields:
            if self.display_mode == 1:
                idx = to_signed8(self.picture_index)
                if 0 <= idx <= 2:
                    self.background = pictures[idx].copy()
            self.channels = [picture_channels(p) for p in pictures]
        self.cycle_from = 0
        self.cycle_to = 2
        self.cycle_step = 0
        self.cycle_counter = 0

        # 4.-8. Reseed, tables, movers with the draw between them discarded.
        self.rng.seed(seed)
        self.sin_t, self.cos_t = build_trig_tables()
        self.mover1 = Mover()
        self.mover2 = Mover()
        self.mover1.init(self.rng, 256, 192, 100, 10)
        self.rng.next()
        self.mover2.init(self.rng, 256, 192, -100, -20)

        # 9.-10. Fields and frame buffer start at zero.
        self.current = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
        self.previous = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
        self.frame = np.zeros((HEIGHT, WIDTH), dtype=np.uint32)

        self.rain_counter = 0
        self.rain_mode = 0
        self.light_x = 0
        self.light_y = 0
        self.frame_number = 0

    def log(self, msg):
        self.events.append((self.frame_number, msg))
        if self.trace:
            print(f"TRACE {self.frame_number} {msg}", file=sys.stderr)

    def drop(self, x, y, depth):
        if self.with_fields:
            stamp_drop(self.current, x, y, 10, depth)

    def update_rain(self):
        rng = self.rng
        self.rain_counter += 1
        limit = 400 if self.rain_mode == 4 else 1000
        if self.rain_counter >= limit:
            self.rain_mode = rng.next() % 6
            self.rain_counter = 0
            self.log(f"mode{self.rain_mode}")
        if (self.rain_mode in (0, 5) and self.mover1.state != 1
                and self.mover2.state != 1 and self.rain_counter >= 300):
            self.rain_counter = 0
            self.rain_mode = rng.next() % 3 + 1
            self.log(f"dry->mode{self.rain_mode}")
        mode = self.rain_mode
        if mode in (1, 2, 3):
            r = rng.next()
            if r % {1: 50, 2: 100, 3: 200}[mode] > 4:
                return
        elif mode != 4:
            return
        y = rng.next() % 383 + 1
        x = rng.next() % 511 + 1
        self.drop(x, y, 6500)

    def update_movers(self):
        m1, m2 = self.mover1, self.mover2
        self.light_x, self.light_y = m1.position(self.sin_t, self.cos_t)
        m1.advance(190, 130)
        m1.run_timer(self.rng, 2)
        m2.run_timer(self.rng, 4)
        if m1.ticks == 0:
            self.log(f"m1:{m1.state}")
        if m2.ticks == 0:
            self.log(f"m2:{m2.state}")
        if m1.state == 1:
            self.drop(self.light_x, self.light_y, 1000)
        if m2.state == 1:
            x, y = m2.position(self.sin_t, self.cos_t)
            m2.advance(100, 100)
            self.drop(x, y, 1000)

    def advance_cycle(self):
        self.cycle_counter += 1
        if self.cycle_counter >= 256:
            self.cycle_counter = 0
            self.cycle_step += 1
            if self.cycle_step > 2:
                self.cycle_step = 0
                self.cycle_from, self.cycle_to = 0, 2
            if self.cycle_step == 1:
                self.cycle_from, self.cycle_to = 2, 1
            if self.cycle_step == 2:
                self.cycle_from, self.cycle_to = 1, 0
        self.background = blend_pictures(self.channels[self.cycle_from],
                                         self.channels[self.cycle_to],
                                         self.cycle_counter)

    def step(self):
        self.frame_number += 1
        if not self.with_fields:
            self.update_rain()
            self.update_movers()
            return
        self.current, self.previous = self.previous, self.current
        propagate(self.current, self.previous)
        self.update_rain()
        self.update_movers()
        if self.display_mode & 2:
            self.advance_cycle()
        shade_frame(self.frame, self.current, self.light_x, self.light_y,
                    self.background)

    def frame_bytes(self):
        return self.frame.astype('<u4').tobytes()

    def height_bytes(self):
        return self.current.astype('<i4').tobytes()


# ---------------------------------------------------------------- checks

def self_check():
    """Known values (drop profile, tables, first mover positions, damping,
    shading and blend corner cases) that the model must reproduce."""
    k = drop_kernel(10, 6500)
    assert list(k[10, :]) == [0, 2833, 3900, 4642, 5200, 5629, 5957, 6201, 6369,
                              6467, 6500, 6467, 6369, 6201, 5957, 5629, 5200,
                              4642, 3900, 2833]
    assert int(k.sum()) == 1352428
    assert int(drop_kernel(10, 1000).sum()) == 208084
    assert int(k[10 + 4, 10 + 9]) == 1126
    assert int(drop_kernel(10, 1000)[14, 19]) == 173
    f = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
    stamp_drop(f, 511, 383, 10, 6500)
    nz = np.argwhere(f != 0)
    assert nz[:, 0].min() >= 373 and nz[:, 1].min() >= 501
    assert f[383, :].sum() == 0 and f[:, 511].sum() == 0

    s, c = build_trig_tables()
    assert s[0] == 0.0 and c[0] == 1.0
    assert s[19] == c[19] == float(np.float32(0.70710677))
    assert s[38] == 1.0 and c[76] == -1.0 and s[114] == -1.0

    prev = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
    cur = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
    prev[100, 100] = -6500
    propagate(cur, prev)
    assert cur[99, 99] == -1599 and cur[100, 100] == 0

    rng = Random()
    rng.seed(0)
    m1, m2 = Mover(), Mover()
    m1.init(rng, 256, 192, 100, 10)
    rng.next()
    m2.init(rng, 256, 192, -100, -20)
    lights, seconds = [], []
    for _ in range(5):
        lights.append(m1.position(s, c))
        m1.advance(190, 130)
        seconds.append(m2.position(s, c))
        m2.advance(100, 100)
    assert lights == [(256, 202), (260, 203), (264, 204), (269, 205), (273, 206)], lights
    assert seconds == [(256, 172), (252, 173), (248, 174), (244, 175), (240, 176)], seconds

    a = {sh: np.array([100, 200, 255, 0, 128], dtype=np.int32) for sh in (16, 8, 0)}
    b = {sh: np.array([200, 100, 0, 255, 64], dtype=np.int32) for sh in (16, 8, 0)}
    out1 = blend_pictures(a, b, 1) & 0xFF
    assert list(out1[:3]) == [100, 199, 254]
    assert blend_pictures(a, b, 255)[3] & 0xFF == 254
    assert blend_pictures(a, b, 128)[4] & 0xFF == 96
    bg = np.full(CELLS, 0x55C8FA05, dtype=np.uint32)  # r 200, g 250, b 5
    frame = np.zeros((HEIGHT, WIDTH), dtype=np.uint32)
    flat = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
    shade_frame(frame, flat, 256, 192, bg)
    assert frame[192, 256] == 0x00C8FA05 and frame[192, 278] == 0x00C8FA05
    assert frame[192, 279] == 0x00C7F904
    assert frame[0, :].sum() == 0 and frame[:, 511].sum() == 0
    shade_frame(frame, flat, 256, 100, bg)
    assert frame[356, 256] == 0x00487A00
    # Slopes of 1000 at x = 510: column clamps to 510, light term to +128.
    bg2 = np.arange(CELLS, dtype=np.uint32) & 0x3F
    hill = np.zeros((HEIGHT, WIDTH), dtype=np.int32)
    hill[200, 510] = 1000
    shade_frame(frame, hill, 400, 200, bg2)
    d = 128 - ((110 * 110) >> 9)
    blue = int(bg2[231 * WIDTH + 510]) + d  # sy >> 5 = 31 rows down
    assert frame[200, 510] == (d << 16) | (d << 8) | blue
    print("self-check passed")


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, required=False, default=0)
    ap.add_argument("--frames", type=int, default=1)
    ap.add_argument("--crc", action="store_true")
    ap.add_argument("--settings-dir", default=None)
    ap.add_argument("--picture-file", nargs=2, action="append", default=[],
                    metavar=("INDEX", "FILE"))
    ap.add_argument("--raw-frame", default=None)
    ap.add_argument("--raw-heights", default=None)
    ap.add_argument("--trace", action="store_true",
                    help="print rain modes and mover timer events to stderr")
    ap.add_argument("--self-check", action="store_true")
    args = ap.parse_args()

    if args.self_check:
        self_check()
        return

    pictures = [None, None, None]
    for idx, path in args.picture_file:
        pictures[int(idx)] = load_picture_file(path)
    if any(p is None for p in pictures):
        raise SystemExit("all three --picture-file 0/1/2 are required")

    run = Run(args.seed, args.settings_dir, pictures, trace=args.trace)
    run.log(f"displayMode {run.display_mode} pictureIndex {run.picture_index}")
    out = sys.stdout
    for _ in range(args.frames):
        run.step()
        if args.crc:
            out.write(f"{run.frame_number} {zlib.crc32(run.frame_bytes()) & 0xFFFFFFFF:08x}\n")
    out.flush()
    if args.raw_frame:
        with open(args.raw_frame, "wb") as f:
            f.write(run.frame_bytes())
    if args.raw_heights:
        with open(args.raw_heights, "wb") as f:
            f.write(run.height_bytes())


if __name__ == "__main__":
    main()
