"""Model.predict beside xgboost's inplace_predict on the same trees: the
full-size model (1000 trees of 89 records, bdtgen --seed 7) written as an
xgboost model by Model.to_xgboost, 1,000,000 events, one thread and every
processor. The script first checks that xgboost's margins equal bdteval's
scores bit for bit on a slice of the events.

    PYTHONPATH=build/python /usr/bin/python3 bench/model/xgboost_compare.py build
"""

import os
import sys
import tempfile

import numpy as np
import xgboost

from full_size import best_of, model_and_events


def main(build):
    model, events = model_and_events(build)
    with tempfile.TemporaryDirectory() as tmp:
        model.to_xgboost(f"{tmp}/model.json")
        booster = xgboost.Booster(model_file=f"{tmp}/model.json")
    ours = model.predict(events[:20000])
    theirs = booster.inplace_predict(events[:20000], predict_type="margin", missing=np.nan)
    assert np.array_equal(ours.view(np.uint32), theirs.astype(np.float32).view(np.uint32)), \
        np.abs(ours - theirs).max()

    work = model.n_trees * len(events)
    cores = os.cpu_count()
    rows = []
    for threads in (1, cores):
        booster.set_param({"nthread": threads})
        xgb = best_of(2, lambda: booster.inplace_predict(events))
        own = best_of(3, lambda: model.predict(events, threads=threads))
        rows.append((threads, own, xgb))
    print(f"{'threads':>8} {'Model.predict ns/tree.event':>28} {'xgboost ns/tree.event':>22} {'ratio':>7}")
    for threads, own, xgb in rows:
        print(f"{threads:8d} {own * 1e9 / work:28.3f} {xgb * 1e9 / work:22.3f} {xgb / own:6.1f}x")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build")
