#!/usr/bin/env python3
"""Soak of the stand's pace: provixm-run with its own waits at a fixed time scale against
provixm-standsim measuring 0.1, 0.3, 1, 3 and 10 times as fast as that (the stand's measuring
periods scaled apart from the program's pauses). Run by hand after a build:

    python3 bench/soak_pace.py [--build build] [--runs 10] [--jobs 2] [--scale 0.02]

Each run starts the runner at a seeded offset into the stand's measuring period. Every run must
end (hung: must be 0); the commands the stand received must be byte for byte those of the
matched pace, up to where a slower stand's additional test was ended by the program's count-down
(a skipped power-factor, current or voltage step shows as a difference); and every
point's mean must be the simulator's set error plus what its settings add (--settings-shift), so
a value measured at another point's settings shows as a wrong mean.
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
SHIFT = 0.1
RATIOS = (0.1, 0.3, 1.0, 3.0, 10.0)
PROGRAMS = ("Поверка", "Короткая")
BOUND_S = 600
# The stop's bytes ("@=", "=", "1=", ">") end every run.
STOP_BYTES = 8


def received_commands(log_path):
    """The bytes the stand received, from the simulator's --verbose log."""
    out = bytearray()
    with open(log_path, errors="replace") as f:
        for line in f:
            if line.startswith("standsim < 0x"):
                out.append(int(line[13:15], 16))
    return bytes(out)


def commands_differ(sent, reference):
    """A slower stand may let the program's count-down end a sensitivity test, which ends the
    test there: the commands are then the reference's up to that moment, and the stop."""
    if reference is None:
        return True
    common = 0
    while common < min(len(sent), len(reference)) and sent[common] == reference[common]:
        common += 1
    rest = sent[common:]
    return len(rest) > STOP_BYTES or (rest and not reference.endswith(rest))


def wrong_means(path):
    """Points and places whose mean is not the set error plus their settings' share."""
    try:
        with open(path) as f:
            points = json.load(f)["points"]
    except (OSError, ValueError, KeyError):
        return None
    wrong = 0
    for p in points:
        if p.get("PMode") != 0:
            continue
        shift = SHIFT * (2 - abs(p["PKM"])) * p["PPersentI"] / 100 * p["PPersentU"] / 100
        for c in p["channels"]:
            if c["CountResult"] <= 0:
                continue
            if abs(c["MeanResult"] - (ERRORS[c["place"]] + shift)) > 0.0011:
                wrong += 1
    return wrong


def pace_run(build, scale, program, ratio, seed):
    with tempfile.TemporaryDirectory() as workdir:
        db = os.path.join(workdir, "ProvixMDB.sqlite")
        subprocess.run([os.path.join(build, "tools/dbtool/provixm-db"), "init", db], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log = os.path.join(workdir, "standsim.log")
        with open(log, "w") as logf:
            sim = subprocess.Popen(
                [os.path.join(build, "tools/standsim/provixm-standsim"), "--verbose",
                 "--time-scale", str(scale * ratio),
                 "--errors", ",".join(f"{p}:{e}" for p, e in ERRORS.items()),
                 "--settings-shift", str(SHIFT)],
                stdout=subprocess.PIPE, stderr=logf, text=True)
            port = sim.stdout.readline().strip()
            # The runner meets the stand at a seeded moment of its measuring period.
            time.sleep(random.Random(seed).uniform(0, 1.0))
            began = time.monotonic()
            args = [os.path.join(build, "tools/runner/provixm-run"), "--port", port,
                    "--type", "Бета-3", "--places", "1,2,3", "--program", program,
                    "--time-scale", str(scale), "--db", db,
                    "--readings-before", "1000,2000,3000",
                    "--readings-after", "1000.01,2000.01,3000.01",
                    "--json", os.path.join(workdir, "r.json")]
            try:
                r = subprocess.run(args, cwd=workdir, capture_output=True, text=True,
                                   timeout=BOUND_S)
                status = r.returncode
                why = r.stderr.strip().splitlines()[-1:] if r.returncode else []
            except subprocess.TimeoutExpired:
                status, why = "hang", []
            took = time.monotonic() - began
            sim.terminate()
            sim.wait()
        return (program, ratio, seed, status, took, received_commands(log),
                wrong_means(os.path.join(workdir, "r.json")), why)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--scale", type=float, default=0.02, help="the program's own time scale")
    a = ap.parse_args()
    build = os.path.abspath(a.build)

    jobs = [(p, r, s) for p in PROGRAMS for r in RATIOS for s in range(1, a.runs + 1)]
    runs = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for res in pool.map(lambda j: pace_run(build, a.scale, *j), jobs):
            runs.append(res)
            program, ratio, seed, status, took = res[:5]
            print(f"  {program} x{ratio} seed {seed}: {status} in {took:.1f} s"
                  f"{' ' + res[7][0] if res[7] else ''}", flush=True)

    # The matched pace's commands are the reference of each program.
    reference = {}
    for program, ratio, seed, status, _, sent, _, _ in runs:
        if ratio == 1.0 and status == 0 and program not in reference:
            reference[program] = sent
    print(f"\nprogram's time scale {a.scale}; the stand's = ratio x that (0.1: ten times faster);"
          f" {a.runs} seeded runs each")
    print("program   ratio  runs finished stopped  hung  commands-differ  wrong-means  max s")
    for program in PROGRAMS:
        for ratio in RATIOS:
            rows = [r for r in runs if r[0] == program and r[1] == ratio]
            st = [r[3] for r in rows]
            differ = sum(1 for r in rows
                         if r[3] == 0 and commands_differ(r[5], reference.get(program)))
            wrong = sum(r[6] or 0 for r in rows)
            print(f"{program:9} {ratio:5}x {len(rows):4} {st.count(0):8} "
                  f"{sum(1 for s in st if s not in (0, 'hang')):7} {st.count('hang'):5} "
                  f"{differ:16} {wrong:12} {max(r[4] for r in rows):6.1f}")


if __name__ == "__main__":
    main()
