"""Model.to_xgboost and bdtconvert --to xgboost: xgboost's margin after t
trees equals Model.predict(X, trees=t) bit for bit for every t, on float32
events with NaN (missing) and infinite values, for every golden model that
loads and for generated models with NaN and infinite cuts, ties at cuts,
records shared by several branches, and unreachable records."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

xgb = pytest.importorskip("xgboost", reason="python3-xgboost is not installed (make deps)")

BDTCONVERT = os.environ["BDTEVAL_BDTCONVERT"]
ROOTS = [os.environ["BDTEVAL_GOLDEN_DIR"], os.environ["BDTEVAL_GOLDEN_QE_DIR"]]
GOLDEN = sorted(p for root in ROOTS for p in pathlib.Path(root).glob("*/treeindex.dat"))
VALUES = 52


def loadable(path):
    try:
        return bdteval.Model(path)
    except bdteval.Error:
        return None


def events_for(rng, count=300):
    """Random events with NaN, infinities and signed zeros sprinkled in."""
    x = rng.normal(0, 2, size=(count, VALUES)).astype(np.float32)
    special = np.array([np.nan, np.inf, -np.inf, 0.0, -0.0], dtype=np.float32)
    mask = rng.random(x.shape) < 0.05
    x[mask] = rng.choice(special, mask.sum())
    return x


def with_cut_ties(x, cuts, rng):
    """Rows whose variables take the model's cut values (ties go >=), at most
    400 of them."""
    cuts = cuts[:: max(1, len(cuts) // 400)]
    rows = np.repeat(x[:1], len(cuts), axis=0)
    for i, (var, cut) in enumerate(cuts):
        rows[i, :] = x[rng.integers(len(x))]
        rows[i, var - 1] = cut
    return np.concatenate([x, rows]).astype(np.float32)


def exported_cuts(json_path):
    """(variable, cut) of every split of the exported trees, to place
    events exactly on the cuts."""
    trees = json.loads(json_path.read_text())["learner"]["gradient_booster"]["model"]["trees"]
    return [(index + 1, np.float32(cut)) for tree in trees
            for left, index, cut in zip(tree["left_children"], tree["split_indices"],
                                        tree["split_conditions"]) if left >= 0]


def same_floats(a, b):
    """Bit for bit, any NaN matching any NaN."""
    a, b = np.asarray(a, dtype=np.float32), np.asarray(b, dtype=np.float32)
    nan = np.isnan(a)
    return np.array_equal(nan, np.isnan(b)) and np.array_equal(a[~nan].view(np.uint32),
                                                               b[~nan].view(np.uint32))


def check_export(model, json_path, x):
    booster = xgb.Booster(params={"nthread": 2}, model_file=str(json_path))
    finite = x[np.all(~np.isinf(x), axis=1)]  # a DMatrix refuses infinities
    matrix = xgb.DMatrix(finite, missing=np.nan)
    expected = model.predict(x, trees=list(range(1, model.n_trees + 1))) if model.n_trees else None
    expected_finite = (model.predict(finite, trees=list(range(1, model.n_trees + 1)))
                       if model.n_trees else None)
    if model.n_trees == 0:  # the base score alone
        margin = booster.inplace_predict(x, predict_type="margin", missing=np.nan)
        assert same_floats(margin, model.predict(x))
    for t in range(1, model.n_trees + 1):
        inplace = booster.inplace_predict(x, iteration_range=(0, t), predict_type="margin",
                                          missing=np.nan)
        assert same_floats(inplace, expected[:, t - 1]), f"inplace_predict after {t} trees"
        margin = booster.predict(matrix, output_margin=True, iteration_range=(0, t))
        assert same_floats(margin, expected_finite[:, t - 1]), f"DMatrix margin after {t} trees"


@pytest.mark.parametrize("path", GOLDEN, ids=lambda p: p.parent.name)
def test_golden_models(tmp_path, path):
    model = loadable(path)
    if model is None:
        pytest.skip(f"{path.parent.name}: the model is refused")
    rng = np.random.default_rng(len(str(path)))
    model.to_xgboost(tmp_path / "model.json")
    x = with_cut_ties(events_for(rng), exported_cuts(tmp_path / "model.json"), rng)
    check_export(model, tmp_path / "model.json", x)
    # The command line writes the same file.
    subprocess.run([BDTCONVERT, "--to", "xgboost", str(path), str(tmp_path / "cli.json")],
                   check=True)
    assert (tmp_path / "cli.json").read_bytes() == (tmp_path / "model.json").read_bytes()


def real_field(x):
    if np.isnan(x):
        return f"{'NaN':>12}"
    if np.isinf(x):
        return f"{'Inf' if x > 0 else '-Inf':>12}"
    return f"{x:12.5E}"


def generated_model(path, rng, trees, records):
    """Random trees: each split record branches to records further on (so
    every walk ends), some branches share a record, the last records may be
    unreachable; cuts include NaN and infinities, weights of both signs."""
    lines = [f"{0:11.2f}{0:11.2f}" + "".join(f"{v:11d}" for v in (0, 0, 0, 0, 0, records, trees))
             + "".join(f"{v:11.5f}" for v in (0.0, 0.5, 0.5, 0.0))]
    weights = rng.normal(0.5, 1.0, trees).astype(np.float32)
    weights[rng.random(trees) < 0.1] = 0.0
    for first in range(0, trees, 10):
        lines.append("".join(" " + real_field(w) for w in weights[first:first + 10]))
    for _ in range(trees):
        splits = rng.integers(1, records // 2 + 1)
        for m in range(1, records + 1):
            if m <= splits:
                nxt = rng.integers(m + 1, records + 1, size=2)
                if rng.random() < 0.15:
                    nxt[1] = nxt[0]
                purities = rng.choice([0.2, 0.5, 0.8, np.nan], size=2, p=[0.4, 0.1, 0.4, 0.1])
                cut = rng.choice([rng.normal(0, 2), np.nan, np.inf, -np.inf, 0.0],
                                 p=[0.8, 0.05, 0.05, 0.05, 0.05])
                var = int(rng.integers(1, VALUES + 1))
                lines.append(" " + real_field(purities[0]) + " " + real_field(purities[1])
                             + f" {int(nxt[1]):12d} {int(nxt[0]):12d} {var:12d} "
                             + real_field(cut))
            else:
                lines.append(" " + real_field(0.0) + " " + real_field(0.0)
                             + f" {0:12d} {0:12d} {0:12d} " + real_field(0.0))
    path.write_text("\n".join(lines) + "\n")


@pytest.mark.parametrize("seed", range(6))
def test_generated_models(tmp_path, seed):
    rng = np.random.default_rng(100 + seed)
    path = tmp_path / "treeindex.dat"
    generated_model(path, rng, trees=int(rng.integers(1, 40)), records=int(rng.integers(3, 30)))
    model = bdteval.Model(path)
    model.to_xgboost(tmp_path / "model.json")
    x = with_cut_ties(events_for(rng), exported_cuts(tmp_path / "model.json"), rng)
    check_export(model, tmp_path / "model.json", x)
