#!/usr/bin/env python3
"""ravlin beside picocom and minicom, in one run of the shared side-by-side kit.

Runs the kit's bench.py (picocom, minicom and ravlin on a socat pty pair, each in
a private tmux server) and holds ravlin's medians to its goals:
  start-up to the first screen   at most 2x picocom's
  RSS after start                at most 2x minicom's
  received text to the screen    at least picocom's MB/s
  key to the serial line         at most 0.15 ms behind picocom (persistent tmux client)
  idle                           as before: at most one wake-up a second, under 0.02% of a core
Exit status 0 when all hold, 1 when one does not, 2 when the kit cannot run.

usage: compare.py [--ravlin PATH] [--kit DIR] [--reps N] [--out FILE.json]
  PATH defaults to build/bench/apps/ravlin/ravlin, then build/release/...;
  DIR to the kit beside the checkout (../shared/bench, or ../../shared/bench from a
  worktree), or $BENCH_KIT.
"""
import argparse, json, os, statistics, subprocess, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IDLE_WAKEUPS = 1.1     # the program's once-a-second clock, with the kit's rounding
IDLE_CPU_PCT = 0.02    # per cent of a core, from schedstat


# Runs the kit's bench.py as its main program, with one mend: its liveness
# check reads /proc/PID/stat, which raises ProcessLookupError when the process
# ends between the open and the read (a program that quits at once); a process
# that is gone is not alive.
KIT_SHIM = """
import os, runpy, sys
kit = sys.argv[1]
sys.argv = sys.argv[1:]
sys.path.insert(0, os.path.dirname(kit))
import harness
checked = harness.alive
def alive(pid):
    try:
        return checked(pid)
    except ProcessLookupError:
        return False
harness.alive = alive
runpy.run_path(kit, run_name="__main__")
"""


def default_kit():
    # Beside the checkout (/work/main), or beside a worktree's folder (/work/wt/NAME).
    for up in ("..", os.path.join("..", "..")):
        d = os.path.normpath(os.path.join(ROOT, up, "shared", "bench"))
        if os.path.exists(os.path.join(d, "bench.py")):
            return d
    return os.path.normpath(os.path.join(ROOT, "..", "shared", "bench"))


def default_ravlin():
    for flavour in ("bench", "release", "package"):
        p = os.path.join(ROOT, "build", flavour, "apps", "ravlin", "ravlin")
        if os.access(p, os.X_OK):
            return p
    return None


def median(runs, prog, get):
    xs = [get(r) for r in runs if r["prog"] == prog]
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ravlin", default=os.environ.get("RAVLIN_BIN") or default_ravlin())
    ap.add_argument("--kit", default=os.environ.get("BENCH_KIT") or default_kit())
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), time.strftime("ravlin-side-by-side-%Y%m%d-%H%M%S.json")))
    args = ap.parse_args()
    kit = os.path.join(args.kit, "bench.py")
    if not args.ravlin or not os.access(args.ravlin, os.X_OK):
        print("compare: no ravlin to measure (scripts/build.sh bench, or --ravlin PATH)", file=sys.stderr)
        return 2
    if not os.path.exists(kit):
        print(f"compare: the side-by-side kit is not at {args.kit} (--kit DIR)", file=sys.stderr)
        return 2
    env = dict(os.environ, RAVLIN_BIN=os.path.abspath(args.ravlin))
    run = subprocess.run([sys.executable, "-c", KIT_SHIM, kit, "--progs", "picocom,minicom,ravlin", "--reps",
                          str(args.reps), "--out", args.out], env=env)
    if run.returncode != 0 or not os.path.exists(args.out):
        print("compare: the kit's run failed", file=sys.stderr)
        return 2
    runs = json.load(open(args.out))["runs"]

    def m(prog, get):
        return median(runs, prog, get)

    startup = lambda r: 1e3 * r["startup_s"]
    rss = lambda r: r["rss_start_kb"]
    rx = lambda r: r["throughput"]["MB_per_s"]
    key = lambda r: r["key_lat_ctl_ms"]["median"]
    wake = lambda r: r["idle"]["wakeups_per_s"]
    idle = lambda r: r["idle"].get("cpu_pct_schedstat", r["idle"]["cpu_pct"])
    intact = all(r["throughput"]["tail"]["ok"] for r in runs if r["prog"] == "ravlin")
    goals = [
        ("start-up ms", m("ravlin", startup), "<=", 2 * m("picocom", startup), "2x picocom"),
        ("RSS after start kB", m("ravlin", rss), "<=", 2 * m("minicom", rss), "2x minicom"),
        ("received text MB/s", m("ravlin", rx), ">=", m("picocom", rx), "picocom"),
        ("key to line ms", m("ravlin", key), "<=", m("picocom", key) + 0.15, "picocom + 0.15"),
        ("idle wake-ups/s", m("ravlin", wake), "<=", IDLE_WAKEUPS, "as before"),
        ("idle CPU %", m("ravlin", idle), "<=", IDLE_CPU_PCT, "as before"),
    ]
    print("\n%-22s %12s %12s %12s   %s" % ("ravlin against", "picocom", "minicom", "ravlin", "goal"))
    rows = {"start-up ms": startup, "RSS after start kB": rss, "received text MB/s": rx, "key to line ms": key,
            "idle wake-ups/s": wake, "idle CPU %": idle}
    ok = intact
    for name, value, op, limit, what in goals:
        held = value is not None and (value <= limit if op == "<=" else value >= limit)
        ok &= held
        get = rows[name]
        print("%-22s %12.4g %12.4g %12.4g   %s %.4g (%s): %s" % (name, m("picocom", get), m("minicom", get), value, op,
                                                               limit, what, "held" if held else "MISSED"))
    print("received lines intact on the screen: %s" % ("yes" if intact else "NO"))
    print(f"raw figures: {args.out}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
