"""bdtconvert --to xgboost on the golden runs: xgboost's margin after every
scan's tree count equals the score the golden run stored in ntuple 12, bit
for bit (the golden test.dat files written as plain numbers, 52 an event)."""

import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

xgb = pytest.importorskip("xgboost", reason="python3-xgboost is not installed (make deps)")

BDTCONVERT = os.environ["BDTEVAL_BDTCONVERT"]
ROOTS = [os.environ["BDTEVAL_GOLDEN_DIR"], os.environ["BDTEVAL_GOLDEN_QE_DIR"]]
CASES = sorted(p.parent for root in ROOTS for p in pathlib.Path(root).glob("*/trelvander.ntp")
               if (p.parent / "treeindex.dat").exists() and (p.parent / "test.dat").exists())


def plain_events(path):
    """The events of a test.dat of plain numbers, or None for other forms."""
    lines = path.read_text().splitlines()
    try:
        rows = [np.array(line.split(), dtype=np.float32) for line in lines[1:] if line.strip()]
    except ValueError:
        return None
    if not rows or any(len(r) != 52 for r in rows):
        return None
    return np.array(rows)


@pytest.mark.parametrize("case", CASES, ids=lambda p: f"{p.parent.name}/{p.name}")
def test_margins_equal_the_golden_scores(tmp_path, case):
    events = plain_events(case / "test.dat")
    rows = bdteval.read(case / "trelvander.ntp", 12)
    if events is None or len(rows) == 0:
        pytest.skip(f"{case.name}: no plain events or no scans")
    subprocess.run([BDTCONVERT, "--to", "xgboost", str(case / "treeindex.dat"),
                    str(tmp_path / "model.json")], check=True)
    booster = xgb.Booster(params={"nthread": 2}, model_file=str(tmp_path / "model.json"))
    for t in sorted(set(int(n) for n in rows["ntree"])):
        margin = booster.inplace_predict(events, predict_type="margin", iteration_range=(0, t))
        stored = rows["boost"][rows["ntree"] == t]
        np.testing.assert_array_equal(margin.view(np.uint32), stored.view(np.uint32),
                                      err_msg=f"after {t} trees")
