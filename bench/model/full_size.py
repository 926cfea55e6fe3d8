"""What the model benchmarks share: the full-size model (1000 trees of 89
records, bdtgen --seed 7) with 1,000,000 of its events, and the best of a
few timed rounds."""

import subprocess
import tempfile
import time

import numpy as np

import bdteval


def best_of(rounds, f):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def model_and_events(build):
    """The generated model and its 110,000 events repeated to 1,000,000 rows."""
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([f"{build}/tools/gen/bdtgen", "--seed=7", "--trees=1000", "--nodes=89",
                        "--signal=55000", "--background=55000", tmp], check=True,
                       stdout=subprocess.DEVNULL)
        model = bdteval.Model(f"{tmp}/treeindex.dat")
        values = bdteval.read_events(f"{tmp}/test.dat").values
    return model, np.ascontiguousarray(np.resize(values, (1_000_000, 52)))
