"""bdteval.from_sklearn: a scikit-learn SAMME AdaBoostClassifier written as a
treeindex.dat and run through the bdteval program. Every tree must vote as
its predict() does, so the program's score after t trees is the float32
running sum of weight x vote over the first t trees, bit for bit; and the
run's ROC integral is scikit-learn's roc_auc_score on the same events."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

sklearn = pytest.importorskip("sklearn", reason="python3-sklearn is not installed")
from sklearn.datasets import load_breast_cancer, make_classification  # noqa: E402
from sklearn.ensemble import AdaBoostClassifier  # noqa: E402
from sklearn.metrics import roc_auc_score  # noqa: E402
from sklearn.tree import DecisionTreeClassifier  # noqa: E402

PROGRAM = os.environ["BDTEVAL_PROGRAM"]
NTPSUMMARY = os.environ["BDTEVAL_NTPSUMMARY"]
EVENT_VALUES = 52


def fitted(x, y, depth, trees, seed=0):
    clf = AdaBoostClassifier(DecisionTreeClassifier(max_depth=depth), n_estimators=trees,
                             algorithm="SAMME", random_state=seed)
    return clf.fit(x, y)


def boundary_events(clf, x, rng):
    """Training events moved onto the two floats either side of each cut:
    the values where x <= threshold and x < cut could first disagree."""
    rows = []
    for tree in clf.estimators_:
        t = tree.tree_
        for node in np.flatnonzero(t.children_left >= 0):
            f, threshold = t.feature[node], t.threshold[node]
            last = np.float32(threshold)
            if np.float64(last) > threshold:
                last = np.nextafter(last, np.float32(-np.inf))
            for value in (last, np.nextafter(last, np.float32(np.inf))):
                row = x[rng.integers(len(x))].copy()
                row[f] = value
                rows.append(row)
    return np.array(rows, dtype=np.float32)


def votes(clf, x):
    """Each tree's vote per event: +1 where it predicts the second class."""
    return np.array([np.where(t.predict(x) == clf.classes_[1], 1, -1) for t in clf.estimators_])


def running_scores(clf, x):
    """The program's arithmetic: float32 sums of weight x vote, tree by tree."""
    weights = clf.estimator_weights_[: len(clf.estimators_)].astype(np.float32)
    score = np.zeros(len(x), dtype=np.float32)
    out = []
    for w, v in zip(weights, votes(clf, x)):
        score = (score + np.float32(w) * v.astype(np.float32)).astype(np.float32)
        out.append(score)
    return np.array(out)


def write_events(path, signal, background):
    """test.dat: the counts, then 52 values a line, signal first, each value
    in the shortest text that reads back as the same float32."""
    with open(path, "w") as out:
        out.write(f"{len(signal)} {len(background)}\n")
        for row in np.concatenate([signal, background]):
            padded = np.zeros(EVENT_VALUES, dtype=np.float32)
            padded[: len(row)] = row
            out.write(" ".join(np.format_float_positional(v, unique=True, trim="-")
                               if 1e-4 <= abs(v) < 1e16 or v == 0 else
                               np.format_float_scientific(v, unique=True) for v in padded))
            out.write("\n")


def run_program(directory):
    subprocess.run([PROGRAM], cwd=directory, check=True, stdout=subprocess.DEVNULL)
    return directory / "trelvander.ntp"


def check_import(tmp_path, clf, x_train, x_test, y_test, expect_exact=True):
    report = bdteval.from_sklearn(clf, tmp_path / "treeindex.dat", x_train)
    assert report["trees"] == len(clf.estimators_)
    assert report["fits_bdteval"]
    assert report["inexact_values"] == []
    if expect_exact:
        assert report["cuts_exact"] == report["cuts"]
    assert report["cuts_exact"] + report["cuts_exact_on_data"] == report["cuts"]

    signal = x_test[y_test == clf.classes_[1]]
    background = x_test[y_test != clf.classes_[1]]
    events = np.concatenate([signal, background]).astype(np.float32)
    write_events(tmp_path / "test.dat", signal, background)
    rows = bdteval.read(run_program(tmp_path), 12)
    expected = running_scores(clf, events)
    scans = sorted(set(rows["ntree"].astype(int)))
    assert scans == list(range(10, len(clf.estimators_) + 1, 10))
    for t in scans:
        got = rows["boost"][rows["ntree"] == t]
        np.testing.assert_array_equal(got.view(np.uint32), expected[t - 1].view(np.uint32),
                                      err_msg=f"scores after {t} trees")
    return report, rows, events, scans


@pytest.mark.parametrize("depth", [1, 3])
def test_breast_cancer(tmp_path, depth):
    x, y = load_breast_cancer(return_X_y=True)
    x = x.astype(np.float32)
    clf = fitted(x, y, depth, 40)
    rng = np.random.default_rng(depth)
    probe = boundary_events(clf, x, rng)
    x_test = np.concatenate([x, probe])
    y_test = np.concatenate([y, rng.integers(0, 2, len(probe))])
    _, rows, events, scans = check_import(tmp_path, clf, x, x_test, y_test)

    # The decision function times the weight sum is the program's score, to
    # the rounding of the float32 sum.
    signal = (y_test == clf.classes_[1]).sum()
    labels = np.r_[np.ones(signal), np.zeros(len(events) - signal)]
    weight_sum = clf.estimator_weights_[: len(clf.estimators_)].sum()
    last = rows["boost"][rows["ntree"] == scans[-1]]
    np.testing.assert_allclose(last, clf.decision_function(events) * weight_sum, atol=1e-4)

    summary = subprocess.run([NTPSUMMARY, "--format", "csv", str(tmp_path / "trelvander.ntp")],
                             check=True, capture_output=True, text=True).stdout
    table = list(csv.DictReader(io.StringIO(summary)))
    for line in table:
        t = int(line["trees"])
        score = rows["boost"][rows["ntree"] == t]
        assert float(line["roc_integral"]) == pytest.approx(roc_auc_score(labels, score),
                                                            abs=1e-12)


def test_generated_set_of_twenty_features(tmp_path):
    x, y = make_classification(n_samples=3000, n_features=20, n_informative=8, random_state=3)
    x = x.astype(np.float32)
    clf = fitted(x[:2000], y[:2000], 5, 30, seed=2)
    rng = np.random.default_rng(9)
    probe = boundary_events(clf, x, rng)
    x_test = np.concatenate([x[2000:], probe])
    y_test = np.concatenate([y[2000:], rng.integers(0, 2, len(probe))])
    check_import(tmp_path, clf, x[:2000], x_test, y_test)


def test_cuts_twelve_columns_cannot_spell_keep_the_training_events(tmp_path):
    # Negative values near -1.05e29: some of their floats need nine digits,
    # a sign and an exponent, more than the field's twelve columns.
    x, y = make_classification(n_samples=1500, n_features=4, n_informative=3, n_redundant=0,
                               random_state=5)
    x = (-(1 + 0.05 * np.tanh(x)) * 1.05e29).astype(np.float32)
    clf = fitted(x, y, 4, 20, seed=1)
    report, *_ = check_import(tmp_path, clf, x, x, y, expect_exact=False)
    assert report["cuts_exact_on_data"] > 0
    blind = bdteval.from_sklearn(clf, tmp_path / "blind.dat")
    assert blind["cuts_nearest"] == report["cuts_exact_on_data"]


@pytest.mark.parametrize("what, make, message", [
    ("SAMME.R", lambda x, y: AdaBoostClassifier(n_estimators=3, algorithm="SAMME.R").fit(x, y),
     'algorithm="SAMME.R"'),
    ("three classes", lambda x, y: AdaBoostClassifier(n_estimators=3, algorithm="SAMME").fit(
        x, np.arange(len(y)) % 3), "3 classes"),
    ("53 features", lambda x, y: AdaBoostClassifier(n_estimators=3, algorithm="SAMME").fit(
        np.tile(x, (1, 2))[:, :53], y), "53 features"),
    ("not fitted", lambda x, y: AdaBoostClassifier(algorithm="SAMME"), "not fitted"),
])
def test_refusals(tmp_path, what, make, message):
    x, y = load_breast_cancer(return_X_y=True)
    with pytest.raises(ValueError, match=message.replace(".", r"\.")):
        bdteval.from_sklearn(make(x, y), tmp_path / "treeindex.dat")
    assert not (tmp_path / "treeindex.dat").exists()


def test_other_objects_are_refused(tmp_path):
    with pytest.raises(TypeError, match="AdaBoostClassifier"):
        bdteval.from_sklearn(DecisionTreeClassifier(), tmp_path / "treeindex.dat")


def test_trees_beyond_the_programs_limits_score_through_the_library(tmp_path):
    # Deep trees: more node records than the program holds (89), which the
    # model library and bdtscore take; every tree count checked there.
    x, y = make_classification(n_samples=4000, n_features=12, n_informative=6, flip_y=0.2,
                               random_state=4)
    x = x.astype(np.float32)
    clf = fitted(x, y, 12, 12, seed=3)
    with pytest.warns(UserWarning, match="the bdteval program takes at most"):
        report = bdteval.from_sklearn(clf, tmp_path / "treeindex.dat", x)
    assert not report["fits_bdteval"]
    assert report["nodes_per_tree"] > 89
    model = bdteval.Model(tmp_path / "treeindex.dat")
    rng = np.random.default_rng(4)
    events = np.concatenate([x, boundary_events(clf, x, rng)])
    padded = np.zeros((len(events), EVENT_VALUES), dtype=np.float32)
    padded[:, : events.shape[1]] = events
    got = model.predict(padded, trees=list(range(1, model.n_trees + 1)))
    expected = running_scores(clf, events)
    np.testing.assert_array_equal(got.T.view(np.uint32), expected.view(np.uint32))
