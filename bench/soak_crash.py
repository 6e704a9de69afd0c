#!/usr/bin/env python3
"""Crash soak of the run journal: provixm-run on "Поверка" against provixm-standsim (fixed
errors, no scatter) killed with SIGKILL at seeded moments (warm-up, points, readings, archive),
then started again with --resume until it ends. Run by hand after a build:

    python3 bench/soak_crash.py [--build build] [--runs 20] [--scale 0.05]

One uninterrupted run is made first: its length sets the moments (the first kill of a run falls
in the warm-up, among the points, or in the last tenth, where the readings after the test are
taken and the archive is saved), and its archived results are the reference. Every run must end
archived exactly once, with the same archived results (means, counts, verdicts of every point and
place) as the uninterrupted run, every restart's first byte to the stand the reset ">" (which
switches the source off, as the simulator's state then shows), and `provixm-db check` passing.
"""
import argparse
import os
import random
import sqlite3
import subprocess
import tempfile
import time

ERRORS = {1: 0.2, 2: -0.4, 3: 1.3}
PHASES = {"warm-up": (0.02, 0.15), "points": (0.15, 0.9), "readings/archive": (0.9, 1.0)}
RESULTS = ("select c.PPositionCh, r.PPointNumber, r.PMeasure, r.PSKOMeasure, r.PCountMeasure, "
           "c.PNumber, c.PTotal, c.PSensitivity, c.PSamochod, c.PSchDev from TResult r join "
           "TPositionCH c on r.PSecIndex = c.PIndex order by 1, 2")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--scale", type=float, default=0.05)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    start = time.monotonic()
    reference = run(build, a.scale, None, None)
    length = time.monotonic() - start
    print(f"uninterrupted run: {length:.1f} s, exit {reference['status']}, "
          f"{len(reference['results'])} archived result rows", flush=True)
    rows = []
    for seed in range(1, a.runs + 1):
        rnd = random.Random(seed)
        phase = list(PHASES)[seed % len(PHASES)]
        r = run(build, a.scale, rnd, (phase, length))
        same = r["results"] == reference["results"]
        rows.append((seed, r["kills"], r["status"], r["archived"], not same, r["unfinished"],
                     r["not_reset_first"], r["check"], phase))
        print(f"  seed {seed}: first kill in {phase}, killed {r['kills']}x, exit {r['status']}, "
              f"archived {r['archived']}, results as uninterrupted {same}, unfinished "
              f"{r['unfinished']}, restarts not reset first {r['not_reset_first']}, check "
              f"{r['check']}", flush=True)
    ok = sum(1 for r in rows if r[2] == 0 and r[3] == 1 and not r[4] and r[5] == 0 and r[6] == 0
             and r[7] == 0)
    for phase in PHASES:
        of = [r for r in rows if r[8] == phase]
        print(f"{phase}: {len(of)} runs, {sum(r[1] for r in of)} kills")
    print(f"\n{ok}/{len(rows)} runs archived once with the uninterrupted run's results, every "
          f"restart reset first, check passing; {sum(r[1] for r in rows)} kills in all")


def run(build, scale, rnd, plan):
    """One run of the test, killed per `plan` (phase, uninterrupted length) or not at all."""
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "ProvixMDB.sqlite")
        state = os.path.join(work, "state.json")
        subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "init", db],
                       check=True, stdout=subprocess.DEVNULL)
        log = open(os.path.join(work, "standsim.log"), "w")
        sim = subprocess.Popen(
            [os.path.join(build, "tools/standsim/provixm-standsim"), "--verbose", "--time-scale",
             str(scale), "--errors", ",".join(f"{p}:{e}" for p, e in ERRORS.items()),
             "--state-file", state],
            stdout=subprocess.PIPE, stderr=log, text=True)
        port = sim.stdout.readline().strip()
        args = [os.path.join(build, "tools/runner/provixm-run"), "--port", port,
                "--type", "Бета-3", "--program", "Поверка", "--places", "1,2,3", "--db", db,
                "--time-scale", str(scale), "--warmup", "60,100,100",
                "--readings-before", "1000,2000,3000",
                "--readings-after", "1000.01,2000.01,3000.01",
                "--numbers", "1,2,3", "--archive"]
        kills, not_reset_first, status = 0, 0, None
        resume = False
        for attempt in range(12):
            log.flush()
            restart_at = os.path.getsize(log.name)
            p = subprocess.Popen(args + (["--resume"] if resume else []), cwd=work,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if resume:
                # The restart's first byte to the stand is the reset.
                time.sleep(0.5)
                with open(log.name, errors="replace") as f:
                    f.seek(restart_at)
                    first = next((line for line in f if line.startswith("standsim < 0x")), "")
                if not first.startswith("standsim < 0x3e"):
                    not_reset_first += 1
            moment = None
            if plan and attempt == 0:
                low, high = PHASES[plan[0]]
                moment = rnd.uniform(low, high) * plan[1]
            elif plan and attempt < 3:
                moment = rnd.uniform(0.5, 12.0)
            try:
                out, err = p.communicate(timeout=moment if moment else 300)
                status = p.returncode
                break
            except subprocess.TimeoutExpired:
                p.kill()
                p.communicate()
                kills += 1
                resume = True
        con = sqlite3.connect(db)
        archived = con.execute("select count(*) from TMeasure").fetchone()[0]
        results = con.execute(RESULTS).fetchall()
        unfinished = con.execute(
            "select count(*) from TRunJournal where PState = 0").fetchone()[0]
        con.close()
        check = subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "check", db],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        sim.terminate()
        sim.wait()
        log.close()
        return {"kills": kills, "status": status, "archived": archived, "results": results,
                "unfinished": unfinished, "not_reset_first": not_reset_first, "check": check}

if __name__ == "__main__":
    main()
