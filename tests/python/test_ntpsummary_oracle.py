"""ntpsummary's numbers against scikit-learn and SciPy on every golden file:
the ROC integral of each scan (roc_auc_score), each achievable working point
(the best threshold of roc_curve within the target) and the Clopper-Pearson
limits (beta quantiles); and its paired differences against DeLong's
variance computed pair by pair in NumPy. Skipped where scikit-learn or SciPy
is missing."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

metrics = pytest.importorskip("sklearn.metrics", reason="scikit-learn (python3-sklearn) missing")
stats = pytest.importorskip("scipy.stats", reason="SciPy (python3-scipy) missing")

ROOTS = [os.environ["BDTEVAL_GOLDEN_DIR"], os.environ["BDTEVAL_GOLDEN_QE_DIR"]]
FILES = sorted(p for root in ROOTS for p in pathlib.Path(root).glob("*/trelvander.ntp"))
ONE_SIGMA = 0.682689492137086


def summary_rows(path):
    out = subprocess.run([os.environ["BDTEVAL_NTPSUMMARY"], "--format=csv", str(path)],
                         check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def scans(path):
    """(ntree, scores, labels 1/0) per scan, labels other than +-1 left out."""
    rows = bdteval.read(path, 12)
    if len(rows) == 0:
        return []
    ntree = rows["ntree"]
    starts = np.flatnonzero(np.r_[True, ntree[1:] != ntree[:-1]])
    out = []
    for begin, end in zip(starts, np.r_[starts[1:], len(rows)]):
        part = rows[begin:end]
        keep = (part["signal"] == 1) | (part["signal"] == -1)
        out.append((float(part["ntree"][0]), part["boost"][keep].astype(np.float64),
                    (part["signal"][keep] == 1).astype(int)))
    return out


@pytest.mark.parametrize("path", FILES, ids=lambda p: p.parent.name)
def test_roc_integrals_and_working_points_agree_with_scikit_learn(path):
    rows = summary_rows(path)
    for row, (ntree, score, label) in zip(rows, scans(path)):
        assert float(row["trees"]) == ntree
        n_sig, n_bkg = label.sum(), (1 - label).sum()
        if n_sig == 0 or n_bkg == 0 or not np.all(np.isfinite(score)):
            continue  # scikit-learn takes finite scores of two classes only
        assert float(row["roc_integral"]) == pytest.approx(metrics.roc_auc_score(label, score),
                                                           abs=1e-12)
        fpr, tpr, _ = metrics.roc_curve(label, score, drop_intermediate=False)
        for x in (1, 10, 30):
            # The most signal with a background efficiency of at most x %.
            allowed = fpr * 100 <= x + 1e-9
            best = tpr[allowed].max()
            assert float(row[f"sig_eff_pct_at_bkg_{x}pct"]) == pytest.approx(best * 100, abs=1e-9)
        for y in (30, 50, 70, 80, 90, 95):
            reached = tpr * 100 >= y - 1e-9
            best = fpr[reached].min()
            assert float(row[f"bkg_eff_pct_at_sig_{y}pct"]) == pytest.approx(best * 100, abs=1e-9)
            # Its 68 % interval as beta quantiles.
            k = round(best * n_bkg)
            lo = 0.0 if k == 0 else stats.beta.ppf((1 - ONE_SIGMA) / 2, k, n_bkg - k + 1)
            hi = 1.0 if k == n_bkg else stats.beta.ppf(1 - (1 - ONE_SIGMA) / 2, k + 1, n_bkg - k)
            assert float(row[f"bkg_eff_pct_at_sig_{y}pct_lo68"]) == pytest.approx(lo * 100,
                                                                                 abs=1e-9)
            assert float(row[f"bkg_eff_pct_at_sig_{y}pct_hi68"]) == pytest.approx(hi * 100,
                                                                                 abs=1e-9)


def placements(score, label):
    """DeLong's placement values, every signal-background pair compared."""
    sig, bkg = score[label == 1], score[label == 0]
    psi = (sig[:, None] > bkg[None, :]) + 0.5 * (sig[:, None] == bkg[None, :])
    return psi.mean(axis=1), psi.mean(axis=0)


@pytest.mark.parametrize("name", ["gen_std", "gen_2000x100"])
def test_paired_differences_agree_with_a_pairwise_delong(name):
    path = pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"]) / name / "trelvander.ntp"
    rows = summary_rows(path)
    scans_of_file = scans(path)
    best = next(i for i, r in enumerate(rows) if r["best"] == "1")
    v10_best, v01_best = placements(scans_of_file[best][1], scans_of_file[best][2])
    for row, (_, score, label) in zip(rows, scans_of_file):
        v10, v01 = placements(score, label)
        d10, d01 = v10_best - v10, v01_best - v01
        variance = d10.var(ddof=1) / len(d10) + d01.var(ddof=1) / len(d01)
        assert float(row["roc_integral_below_best"]) == pytest.approx(
            v10_best.mean() - v10.mean(), abs=1e-12)
        assert float(row["roc_integral_below_best_error"]) == pytest.approx(
            np.sqrt(variance), rel=1e-9, abs=1e-15)
        assert row["roc_integral_below_best_paired"] == "1"
