#!/usr/bin/env python3
"""Soak of the line faults: provixm-run against provixm-standsim with garbled and dropped bytes,
and with the stand's port pulled away at random moments. Run by hand after a build:

    python3 bench/soak_line.py [--build build] [--runs 20] [--jobs 2]

Every run must end within a bounded time (finished, or stopped by the reply watch), none may
judge a meter from an unreadable value (the places have non-zero errors, so a mean of exactly 0
is garbage read as a number; the counting device gets no readings, so it is not judged), and a
pulled port must end the run within 10 s with exit 3.
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import tempfile
import time

ERRORS = {1: 0.3, 2: -0.2, 3: 0.1}
SCALE = "0.02"
REPLY_TIMEOUT = "5"
BOUND_S = 120


def start_simulator(build, extra, workdir):
    sim = subprocess.Popen(
        [os.path.join(build, "tools/standsim/provixm-standsim"), "--time-scale", SCALE,
         "--errors", ",".join(f"{p}:{e}" for p, e in ERRORS.items()),
         "--state-file", os.path.join(workdir, "state.json")] + extra,
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return sim, sim.stdout.readline().strip()


def runner_args(build, port, program, workdir):
    return [os.path.join(build, "tools/runner/provixm-run"), "--port", port, "--type", "Бета-3",
            "--places", "1,2,3", "--program", program, "--time-scale", SCALE,
            "--reply-timeout", REPLY_TIMEOUT, "--db", os.path.join(workdir, "ProvixMDB.sqlite"),
            "--json", os.path.join(workdir, "r.json")]


def prepare(build, workdir):
    subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "init",
                    os.path.join(workdir, "ProvixMDB.sqlite")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def garbage_means(path):
    """Measured means of exactly 0 on a place whose meter errs: garbage judged as a number."""
    try:
        with open(path) as f:
            points = json.load(f)["points"]
    except (OSError, ValueError, KeyError):
        return 0, 0
    garbage = wrong = 0
    for p in points:
        for c in p["channels"]:
            mean = c["MeanResult"]
            if c["CountResult"] <= 0 or mean == -201:
                continue
            if mean == 0:
                garbage += 1
            elif abs(mean - ERRORS[c["place"]]) > 1e-6:
                wrong += 1
    return garbage, wrong


def line_run(build, fault, rate, program, seed):
    with tempfile.TemporaryDirectory() as workdir:
        prepare(build, workdir)
        sim, port = start_simulator(build, ["--seed", str(seed), f"--{fault}", str(rate)], workdir)
        began = time.monotonic()
        try:
            r = subprocess.run(runner_args(build, port, program, workdir), cwd=workdir,
                               capture_output=True, text=True, timeout=BOUND_S)
            status = r.returncode
        except subprocess.TimeoutExpired as e:
            status = "hang"
            tail = (e.stdout or b"")[-600:]
            print(f"hang: {fault} {rate} {program} seed {seed}:\n"
                  f"{tail.decode('utf-8', 'replace') if isinstance(tail, bytes) else tail}",
                  flush=True)
        took = time.monotonic() - began
        sim.kill()
        sim.wait()
        garbage, wrong = garbage_means(os.path.join(workdir, "r.json"))
        return fault, rate, program, status, took, garbage, wrong


def kill_run(build, seed):
    rnd = random.Random(seed)
    moment = rnd.uniform(0.3, 5.0)
    with tempfile.TemporaryDirectory() as workdir:
        prepare(build, workdir)
        sim, port = start_simulator(build, [], workdir)
        runner = subprocess.Popen(runner_args(build, port, "Поверка", workdir), cwd=workdir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(moment)
        sim.kill()
        sim.wait()
        killed = time.monotonic()
        try:
            out, err = runner.communicate(timeout=30)
            status = runner.returncode
        except subprocess.TimeoutExpired:
            runner.kill()
            out, err = runner.communicate()
            status = "hang"
        told = "COM порт не доступен" in out or status == 0
        return moment, status, time.monotonic() - killed, told


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", help="fault,rate,program of one group, e.g. drop,0.01,Поверка")
    a = ap.parse_args()
    build = os.path.abspath(a.build)

    jobs = [(f, r, p, s) for f in ("garble", "drop") for r in (0.001, 0.01, 0.05)
            for p in ("Короткая", "Поверка") for s in range(1, a.runs + 1)]
    if a.only:
        fault, rate, program = a.only.split(",")
        jobs = [j for j in jobs if (j[0], j[1], j[2]) == (fault, float(rate), program)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for fault, rate, program, status, took, garbage, wrong in pool.map(
                lambda j: line_run(build, *j), jobs):
            key = (fault, rate, program)
            results.setdefault(key, []).append((status, took, garbage, wrong))
    print("fault   rate   program   runs finished stopped(5) other  hangs  max s  zero-means wrong")
    for (fault, rate, program), rows in sorted(results.items()):
        st = [r[0] for r in rows]
        print(f"{fault:7} {rate:<6} {program:9} {len(rows):4} {st.count(0):8} {st.count(5):10} "
              f"{sum(1 for s in st if s not in (0, 5, 'hang')):5} {st.count('hang'):6} "
              f"{max(r[1] for r in rows):6.1f} {sum(r[2] for r in rows):10} "
              f"{sum(r[3] for r in rows):5}")

    if a.only:
        return
    kills = [kill_run(build, s) for s in range(1, a.runs + 1)]
    print("\nport pulled: moment s, exit status, s to the end, told")
    for moment, status, took, told in kills:
        print(f"  {moment:5.2f}  {status!s:5} {took:5.2f}  {told}")
    print(f"ended within 10 s: {sum(1 for k in kills if k[1] != 'hang' and k[2] <= 10)}/{len(kills)}")


if __name__ == "__main__":
    main()
