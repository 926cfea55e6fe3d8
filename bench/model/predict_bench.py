"""Model.predict on the full-size model (1000 trees of 89 records, bdtgen
--seed 7) and 1,000,000 events, on one thread and on every processor, per
tree and event, beside the program's own kernels (bench_scoring's
BM_WalkProduction, the same walk over the static blocks).

    PYTHONPATH=build/python /usr/bin/python3 bench/model/predict_bench.py build
"""

import os
import re
import subprocess
import sys

from full_size import best_of, model_and_events


def main(build):
    model, events = model_and_events(build)
    work = model.n_trees * len(events)
    one = best_of(3, lambda: model.predict(events, threads=1))
    cores = os.cpu_count()
    every = best_of(3, lambda: model.predict(events, threads=0))
    kernels = subprocess.run([f"{build}/bench/scoring/bench_scoring",
                              "--benchmark_filter=BM_WalkProduction/"], check=True,
                             capture_output=True, text=True).stdout
    program = float(re.search(r"ns_per_tree_event=([0-9.]+)", kernels).group(1))
    print(f"{'':42} {'ns per tree x event':>20} {'events/s':>12}")
    print(f"{'program kernels (bench_scoring, 1 thread)':42} {program:20.3f} {1e9 / program / 1000:12.0f}")
    print(f"{'Model.predict, 1 thread':42} {one * 1e9 / work:20.3f} {len(events) / one:12.0f}")
    print(f"{f'Model.predict, {cores} threads':42} {every * 1e9 / work:20.3f} {len(events) / every:12.0f}")
    print(f"program kernels / predict on 1 thread: {program / (one * 1e9 / work):.2f}x; "
          f"{cores} threads / 1 thread: {one / every:.2f}x ({one / every / cores:.2f} x cores)")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build")
