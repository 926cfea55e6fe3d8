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


def events_array(paths, block_events=100_000):
    """The events of every file as one Dask array; each file is read on a worker."""

    def read(path):
        return bdteval.read_events(path).values

    parts = []
    for path in paths:
        # The row count of a file is known only once it is read: let the worker read it.
        values = dask.delayed(read)(path)
        n = len(bdteval.read_events(path).values) if path == paths[0] and len(paths) == 1 else None
        parts.append(da.from_delayed(values, shape=(n if n is not None else np.nan, 52),
                                     dtype=np.float32))
    array = da.concatenate(parts)
    return array.rechunk({0: block_events}) if not np.isnan(array.shape[0]) else array


def score(model, events, trees):
    """Scores after each tree count of `trees`, one column each, block by block."""
    return events.map_blocks(lambda block: model.predict(block, trees=trees, threads=1),
                             dtype=np.float32, chunks=(events.chunks[0], (len(trees),)))


def main(argv):
    address, model_path, *event_paths = argv[1:]
    model = bdteval.Model(model_path)
    trees = list(range(10, model.n_trees + 1, 10)) or [model.n_trees]
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True) if address == "local" else None
    with Client(cluster or address) as client:
        scores = score(model, events_array(event_paths), trees).compute()
        client.close()
    if cluster is not None:
        cluster.close()
    np.savetxt(sys.stdout, scores[:5], fmt="%.9g", delimiter=",",
               header=",".join(f"score_{t}" for t in trees), comments="")
    print(f"... {len(scores)} events scored", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
