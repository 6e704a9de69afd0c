#!/usr/bin/env python3
"""Crash soak of the run journal: provixm-run on "Поверка" against provixm-standsim (fixed
errors, no scatter) killed with SIGKILL at seeded moments (warm-up, points, readings, archive),
then started again with --resume until it ends. Run by hand after a build:

    python3 bench/soak_crash.py [--build build] [--runs 20] [--scale 0.05]

Every run must end archived exactly once, with every error point's mean equal to the meter's set
error, every restart's first byte to the stand the reset ">" (which switches the source off, as
the simulator's state then shows), and `provixm-db check` passing on the file.
"""
import argparse
import os
import random
import sqlite3
import subprocess
import tempfile
import time

ERRORS = {1: 0.2, 2: -0.4, 3: 1.3}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--scale", type=float, default=0.05)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    rows = []
    for seed in range(1, a.runs + 1):
        rnd = random.Random(seed)
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "ProvixMDB.sqlite")
            state = os.path.join(work, "state.json")
            subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "init", db],
                           check=True, stdout=subprocess.DEVNULL)
            log = open(os.path.join(work, "standsim.log"), "w")
            sim = subprocess.Popen(
                [os.path.join(build, "tools/standsim/provixm-standsim"), "--verbose", "--time-scale",
                 str(a.scale), "--errors", ",".join(f"{p}:{e}" for p, e in ERRORS.items()),
                 "--state-file", state],
                stdout=subprocess.PIPE, stderr=log, text=True)
            port = sim.stdout.readline().strip()
            args = [os.path.join(build, "tools/runner/provixm-run"), "--port", port,
                    "--type", "Бета-3", "--program", "Поверка", "--places", "1,2,3", "--db", db,
                    "--time-scale", str(a.scale), "--warmup", "60,100,100",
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
                moment = rnd.uniform(0.5, 12.0) if attempt < 3 else None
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
            wrong = 0
            for place, error in ERRORS.items():
                for (mean,) in con.execute(
                        "select r.PMeasure from TResult r join TPositionCH c on r.PSecIndex = "
                        "c.PIndex where c.PPositionCh = ? and r.PCountMeasure = 3", (place,)):
                    if abs(mean - error) > 1e-9:
                        wrong += 1
            unfinished = con.execute(
                "select count(*) from TRunJournal where PState = 0").fetchone()[0]
            con.close()
            check = subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "check", db],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            sim.terminate()
            sim.wait()
            log.close()
            rows.append((seed, kills, status, archived, wrong, unfinished, not_reset_first,
                         check))
            print(f"  seed {seed}: killed {kills}x, exit {status}, archived {archived}, "
                  f"wrong means {wrong}, unfinished {unfinished}, restarts not reset first "
                  f"{not_reset_first}, check {check}", flush=True)
    ok = sum(1 for r in rows if r[2] == 0 and r[3] == 1 and r[4] == 0 and r[5] == 0 and r[6] == 0
             and r[7] == 0)
    print(f"\n{ok}/{len(rows)} runs archived once with the set errors, every restart reset first, "
          f"check passing; {sum(r[1] for r in rows)} kills in all")


if __name__ == "__main__":
    main()
