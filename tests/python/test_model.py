"""bdteval.Model and bdteval.read_events: the program's scores bit for bit on
the golden runs, the same result on any number of threads, pickling, and a
clear error for every wrong argument."""

import os
import pathlib
import pickle

import numpy as np
import pytest

import bdteval

GOLDEN = pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"])
RUNS = sorted(p.parent for p in GOLDEN.glob("*/trelvander.ntp"))
EXAMPLE = GOLDEN / "gen_2000x100"


@pytest.mark.parametrize("run", RUNS, ids=lambda p: p.name)
def test_scores_equal_the_boost_column_at_every_scan(run):
    model = bdteval.Model(run / "treeindex.dat")
    events = bdteval.read_events(run / "test.dat")
    rows = bdteval.read(run / "trelvander.ntp", 12)
    scans = list(range(10, model.n_trees + 1, 10))
    scores = model.predict(events.values, trees=scans)
    assert scores.shape == (len(events.values), len(scans))
    for j, ntree in enumerate(scans):
        at_scan = rows[rows["ntree"] == ntree]
        assert len(at_scan) == len(events.values)
        np.testing.assert_array_equal(scores[:, j].view(np.uint32), at_scan["boost"].view(np.uint32))
        np.testing.assert_array_equal(events.labels, at_scan["signal"])


def test_read_events_gives_values_labels_and_counts():
    events = bdteval.read_events(EXAMPLE / "test.dat")
    assert events.values.dtype == np.float32 and events.values.shape == (2000, 52)
    assert (events.signal_count, events.background_count) == (1000, 1000)
    assert list(events.labels[999:1001]) == [1.0, -1.0]
    assert repr(events).startswith("Events(values=array(")


def test_model_attributes_and_repr():
    model = bdteval.Model(EXAMPLE / "treeindex.dat")
    assert (model.n_trees, model.nodes_per_tree) == (100, 89)
    assert model.weights.dtype == np.float32 and model.weights.shape == (100,)
    assert model.purity_cut == pytest.approx(0.5)
    assert repr(model).startswith("bdteval.Model('") and "n_trees=100" in repr(model)
    nodes = model.nodes
    assert nodes.shape == (100, 89)
    assert nodes.dtype.names == ("purity_ge", "purity_lt", "next_ge", "next_lt", "cut_var",
                                 "cut_value")
    assert nodes["next_lt"][:, 0].all()  # every root is a split


def random_events(n, seed=3):
    rng = np.random.default_rng(seed)
    x = np.round(rng.normal(0.0, 1.5, size=(n, 52)) * 4) / 4
    x[rng.random(x.shape) < 0.02] = np.nan
    x[rng.random(x.shape) < 0.01] = np.inf
    x[rng.random(x.shape) < 0.01] = -np.inf
    return x.astype(np.float32)


def test_every_thread_count_gives_the_same_scores():
    model = bdteval.Model(EXAMPLE / "treeindex.dat")
    x = random_events(20000)
    one = model.predict(x, trees=[1, 17, 100], threads=1)
    for threads in (2, 7, 0):
        np.testing.assert_array_equal(model.predict(x, trees=[1, 17, 100], threads=threads).view(np.uint32), one.view(np.uint32))


def test_tree_forms_and_input_conversions():
    model = bdteval.Model(EXAMPLE / "treeindex.dat")
    x = random_events(300)
    table = model.predict(x, trees=[0, 5, 100])
    np.testing.assert_array_equal(model.predict(x), table[:, 2])
    np.testing.assert_array_equal(model.predict(x, trees=5), table[:, 1])
    np.testing.assert_array_equal(model.predict(x, trees=np.array([5])), table[:, 1:2])
    np.testing.assert_array_equal(model.predict(x, trees=np.int64(5)), table[:, 1])
    np.testing.assert_array_equal(model.predict(x, trees=(0, 5, 100)), table)
    assert not table[:, 0].any()
    # Other dtypes are converted, strided float32 is read in place.
    np.testing.assert_array_equal(model.predict(x.astype(np.float64)), table[:, 2])
    np.testing.assert_array_equal(model.predict(x[::3]), table[::3, 2])
    np.testing.assert_array_equal(model.predict(np.asfortranarray(x)), table[:, 2])
    wide = np.zeros((300, 60), dtype=np.float32)
    wide[:, 3:55] = x
    np.testing.assert_array_equal(model.predict(wide[:, 3:55]), table[:, 2])
    assert model.predict(np.zeros((0, 52))).shape == (0,)


@pytest.mark.parametrize(
    "x, trees, threads",
    [
        (np.zeros((3, 51)), None, 0),
        (np.zeros(52), None, 0),
        (np.zeros((2, 52, 1)), None, 0),
        (np.array([["a"] * 52]), None, 0),
        (np.zeros((3, 52)), 101, 0),
        (np.zeros((3, 52)), [10, -1], 0),
        (np.zeros((3, 52)), 2.5, 0),
        (np.zeros((3, 52)), "10", 0),
        (np.zeros((3, 52)), {10: 1}, 0),
        (np.zeros((3, 52)), None, -1),
    ],
)
def test_wrong_arguments_raise_value_error(x, trees, threads):
    model = bdteval.Model(EXAMPLE / "treeindex.dat")
    with pytest.raises(ValueError):
        model.predict(x, trees=trees, threads=threads)


def test_refused_files_raise_with_the_readers_message(tmp_path):
    broken = tmp_path / "treeindex.dat"
    broken.write_text((EXAMPLE / "treeindex.dat").read_text()[:5000])
    with pytest.raises(bdteval.Error, match=r"treeindex.dat: the file ends after line \d+"):
        bdteval.Model(broken)
    with pytest.raises(bdteval.MissingFileError):
        bdteval.Model(tmp_path / "missing.dat")
    bad = tmp_path / "test.dat"
    bad.write_text("1 0\n1.0 x\n")
    with pytest.raises(bdteval.Error, match=r"line 2, event 1, value 2: found \"x\""):
        bdteval.read_events(bad)


def test_a_pickled_model_scores_the_same_without_its_file(tmp_path):
    path = tmp_path / "treeindex.dat"
    path.write_bytes((EXAMPLE / "treeindex.dat").read_bytes())
    model = bdteval.Model(path)
    data = pickle.dumps(model)
    path.unlink()
    copy = pickle.loads(data)
    assert repr(copy) == repr(model)
    x = random_events(100)
    np.testing.assert_array_equal(copy.predict(x).view(np.uint32), model.predict(x).view(np.uint32))
