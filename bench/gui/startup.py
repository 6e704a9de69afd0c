#!/usr/bin/env python3
"""Start-up of the desktop program as an operator sees it: from exec of `provixm` to its main
window mapped on a real X server (Xvfb, the map seen by xev on the root window) and to the reset
">" arriving at the stand simulator (the window shown and the port open), on a real X server and
on the offscreen platform. Run by hand after a build:

    python3 bench/gui/startup.py [--build build] [--runs 20] [--program PATH]

--program starts another build's provixm (to compare two builds on the same machine).

Needs Xvfb and xev (Debian xvfb, x11-utils) for the X server figures; without them only the
offscreen figures are printed.
"""
import argparse
import math
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

GOAL = "median < 250 ms"


class LineWatch:
    """Reads a process's lines in a thread and notes when a line holding a text first came."""

    def __init__(self, stream):
        self.lock = threading.Lock()
        self.seen = []  # (monotonic time, line)
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            with self.lock:
                self.seen.append((time.monotonic(), line))

    def mark(self):
        with self.lock:
            return len(self.seen)

    def first(self, text, after, timeout):
        """Time of the first line with `text` from index `after` on, or None after `timeout`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                for t, line in self.seen[after:]:
                    if text in line:
                        return t
            time.sleep(0.001)
        return None


def report(what, values):
    values = sorted(values)
    if not values:
        print(f"{what:<58} no runs")
        return
    p99 = values[min(len(values) - 1, math.ceil(0.99 * len(values)) - 1)]
    print(f"{what:<58} median {values[len(values) // 2]:8.1f} ms  p99 {p99:8.1f} ms  "
          f"max {values[-1]:8.1f} ms  ({len(values)} runs)  goal: {GOAL}")


def start_x_server():
    """Xvfb on a free display, with xev watching the root window's children; or (None, None)."""
    if not shutil.which("Xvfb") or not shutil.which("xev"):
        return None, None, None
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    xev = subprocess.Popen(["xev", "-display", display, "-root", "-event", "substructure"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return xvfb, xev, display


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--program")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = tempfile.mkdtemp(prefix="provixm-startup-")
    subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "init",
                    os.path.join(work, "ProvixMDB.sqlite")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sim = subprocess.Popen([os.path.join(build, "tools/standsim/provixm-standsim"), "--verbose"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    pty = sim.stdout.readline().strip()
    received = LineWatch(sim.stderr)
    config = os.path.join(work, "config")
    os.makedirs(config)
    with open(os.path.join(config, "ProvixM v2.0.conf"), "w") as f:
        f.write(f"[confStend]\nComNo={pty}\n")
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=work)
    env.pop("QT_QPA_PLATFORM", None)
    xvfb, xev, display = start_x_server()
    mapped = LineWatch(xev.stdout) if xev else None

    platforms = [("offscreen", ["-platform", "offscreen"], None)]
    if display:
        platforms.insert(0, ("X server (Xvfb)", ["-platform", "xcb"], display))
    program = os.path.abspath(a.program) if a.program else os.path.join(build, "src/gui/provixm")
    print(f"provixm started {a.runs} times per platform against the simulator on {pty}")
    try:
        for name, args, disp in platforms:
            shown, connected = [], []
            run_env = dict(env, DISPLAY=disp) if disp else env
            for run in range(a.runs + 1):  # the first run warms the caches and is not counted
                time.sleep(0.2)  # the last run's bytes and windows are gone
                at_map = mapped.mark() if mapped and disp else None
                at_reset = received.mark()
                t0 = time.monotonic()
                p = subprocess.Popen([program] + args, cwd=work, env=run_env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                t_reset = received.first("< 0x3e >", at_reset, 20)
                t_map = mapped.first("MapNotify", at_map, 20) if at_map is not None else None
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
                if t_reset is None:
                    print(f"{name}: no reset reached the simulator")
                    continue
                if run == 0:
                    continue
                connected.append((t_reset - t0) * 1000)
                if t_map is not None:
                    shown.append((t_map - t0) * 1000)
            if disp:
                report(f"{name}: exec -> main window mapped", shown)
            report(f"{name}: exec -> shown, port open, \">\" at the stand", connected)
    finally:
        for proc in (xev, xvfb, sim):
            if proc:
                proc.terminate()
                proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
