"""Scoring a Dask array on a cluster of two worker processes gives exactly
the scores of one process."""

import os
import pathlib
import sys

import numpy as np
import pytest

import bdteval

distributed = pytest.importorskip("dask.distributed")
da = pytest.importorskip("dask.array")

EXAMPLE = pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"]) / "gen_2000x100"


def test_blocks_scored_on_two_workers_equal_one_process():
    model = bdteval.Model(EXAMPLE / "treeindex.dat")
    rng = np.random.default_rng(11)
    values = np.concatenate([bdteval.read_events(EXAMPLE / "test.dat").values,
                             rng.normal(0, 2, size=(7000, 52)).astype(np.float32)])
    trees = [10, 37, 100]
    expected = model.predict(values, trees=trees, threads=1)

    # The workers import bdteval from the same folder as this process.
    env = {"PYTHONPATH": os.pathsep.join(p for p in sys.path if p)}
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, env=env) as cluster, \
            distributed.Client(cluster) as client:
        events = da.from_array(values, chunks=(1500, 52))
        scores = events.map_blocks(lambda block: model.predict(block, trees=trees),
                                   dtype=np.float32, chunks=(events.chunks[0], (len(trees),)))
        result = scores.compute()
        workers = client.run(lambda: os.getpid())
    assert len(set(workers.values())) == 2 and os.getpid() not in workers.values()
    np.testing.assert_array_equal(result.view(np.uint32), expected.view(np.uint32))
