#!/usr/bin/python3
"""Lists what the rain scheduler and the movers do for each seed.

The random draws never depend on the height fields, so the schedule can be
replayed without the wave step or the shader; this makes it cheap to pick
seeds for the comparison that reach every rain mode, the early end of a dry
spell and idle movers.

  find_seeds.py --frames 2500 --seeds 0-199
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402


def schedule(seed, frames):
    run = model.Run(seed, None, None, with_fields=False)
    picture = run.picture_index
    modes_seen = {0}
    idle1 = idle2 = None
    for _ in range(frames):
        run.step()
        modes_seen.add(run.rain_mode)
        if idle1 is None and run.mover1.state != 1:
            idle1 = run.frame_number
        if idle2 is None and run.mover2.state != 1:
            idle2 = run.frame_number
    return {
        "picture": picture,
        "modes": sorted(modes_seen),
        "early_end": [n for n, e in run.events if e.startswith("dry->")],
        "idle1_from": idle1,
        "idle2_from": idle2,
        "events": run.events,
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--frames", type=int, default=2500)
    ap.add_argument("--seeds", default="0-99", help="range A-B or comma list")
    args = ap.parse_args()
    if "-" in args.seeds:
        a, b = args.seeds.split("-")
        seeds = range(int(a), int(b) + 1)
    else:
        seeds = [int(s) for s in args.seeds.split(",")]
    for seed in seeds:
        s = schedule(seed, args.frames)
        ev = " ".join(f"{n}:{e}" for n, e in s["events"])
        print(f"seed {seed} picture {s['picture']} modes {s['modes']} "
              f"early_end {s['early_end']} idle1_from {s['idle1_from']} "
              f"idle2_from {s['idle2_from']} | {ev}")


if __name__ == "__main__":
    main()
