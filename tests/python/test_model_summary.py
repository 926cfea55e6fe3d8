"""Model.summary() and Model.feature_importance() say what bdtmodel says,
and the importance adds up: every reachable split tests one variable."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

GOLDEN = pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"])
BDTMODEL = os.path.join(os.environ["BDTEVAL_TOOL_DIRS"].split(os.pathsep)[1], "bdtmodel")


@pytest.mark.parametrize("case", ["gen_std", "walk_rules", "trees25_leaf3"])
def test_summary_is_bdtmodels(case):
    path = GOLDEN / case / "treeindex.dat"
    model = bdteval.Model(path)
    s = model.summary()
    table = subprocess.run([BDTMODEL, "--format=csv", str(path)], check=True,
                           capture_output=True, text=True).stdout
    rows = list(csv.DictReader(io.StringIO(table)))
    scalars = {r["quantity"]: r["value"] for r in rows if r["index"] == ""}
    for key in ("trees", "records_per_tree", "records", "reachable_records", "split_records",
                "terminal_records", "unreachable_records"):
        assert s[key] == int(scalars[key]), key
    assert np.float32(s["weight_sum"]) == np.float32(float(scalars["weight_sum"]))
    splits = [int(r["value"]) for r in rows if r["quantity"] == "splits"]
    assert list(s["splits"]) == splits
    assert s["unused_variables"] == [v + 1 for v in range(52) if splits[v] == 0]
    # The weight sum is added as the program adds it.
    total = np.float32(0)
    for w in model.weights:
        total = np.float32(total + w)
    assert np.float32(s["weight_sum"]) == total


def test_feature_importance():
    model = bdteval.Model(GOLDEN / "gen_std" / "treeindex.dat")
    s = model.summary()
    by_splits = model.feature_importance("splits")
    assert by_splits.shape == (52,)
    assert by_splits.sum() == s["split_records"]
    by_weight = model.feature_importance("weight")
    assert np.all((by_weight > 0) == (by_splits > 0))  # the weights of gen_std are positive
    assert list(by_weight) == list(s["weighted_splits"])
    with pytest.raises(ValueError, match="splits"):
        model.feature_importance("gain")
