"""Scores a data set larger than one machine with a Dask cluster: the events
are a Dask array of (n, 52) float32 blocks, each block scored by
bdteval.Model.predict on whichever worker holds it. The model is pickled to
the workers as its trees (the workers need bdteval, not the model file).

    python3 examples/dask_score.py SCHEDULER_ADDRESS treeindex.dat test.dat ...
    python3 examples/dask_score.py local examples/treeindex.dat examples/test.dat

Each worker needs Debian's python3-dask, python3-distributed and python3-numpy
and the bdteval module on its PYTHONPATH. With "local", two worker processes
on this machine are started and closed again.
"""

import sys

import dask
import dask.array as da
import numpy as np
from dask.distributed import Client, LocalCluster

import bdteval


def events_array(paths):
    """The events of every file as one Dask array of one block per file; each
    file is read by the worker that scores it, and its row count is known once
    it is read."""

    def read(path):
        return bdteval.read_events(path).values

    parts = [da.from_delayed(dask.delayed(read)(path), shape=(np.nan, 52), dtype=np.float32)
             for path in paths]
    return da.concatenate(parts)


def score(model, events, trees):
    """Scores after each tree count of `trees`, one column each, block by block."""
    return events.map_blocks(lambda block: model.predict(block, trees=trees, threads=1),
                             dtype=np.float32, chunks=(events.chunks[0], (len(trees),)))


def main(argv):
    address, model_path, *event_paths = argv[1:]
    model = bdteval.Model(model_path)
    trees = list(range(10, model.n_trees + 1, 10)) or [model.n_trees]
    cluster = None
    if address == "local":
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                               dashboard_address=None)
    with Client(cluster or address):
        scores = score(model, events_array(event_paths), trees).compute()
    if cluster is not None:
        cluster.close()
    np.savetxt(sys.stdout, scores[:5], fmt="%.9g", delimiter=",",
               header=",".join(f"score_{t}" for t in trees), comments="")
    print(f"... {len(scores)} events scored", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
