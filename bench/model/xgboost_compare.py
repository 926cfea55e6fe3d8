"""Model.predict beside xgboost's inplace_predict on the same trees: the
full-size model (1000 trees of 89 records, bdtgen --seed 7) written as an
xgboost model by a minimal exporter (each walk's end a leaf of +-weight,
x < cut to the left, NaN to the right as in bdteval's walk), 1,000,000 events,
one thread and every processor. The exporter is for this comparison only;
the scores agree with bdteval's to float rounding (xgboost sums in its own
order), which the script checks.

    PYTHONPATH=build/python /usr/bin/python3 bench/model/xgboost_compare.py build
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import xgboost

import bdteval


def xgboost_tree(model, t, index):
    """Tree t of the model in xgboost's JSON form. xgboost finds a node's right
    child next to its left one, so the children of every split get two
    consecutive ids: the nodes are numbered breadth first."""
    records = model.nodes[t]
    alpha = float(model.weights[t])
    left, right, split, cond, parents = [0], [0], [0], [0.0], [2147483647]
    queue = [(0, 1)]  # (node id, record of the split it is)
    while queue:
        node, n = queue.pop(0)
        r = records[n - 1]
        split[node], cond[node] = int(r["cut_var"]) - 1, float(r["cut_value"])
        left[node], right[node] = len(left), len(left) + 1
        for nxt, purity in ((r["next_lt"], r["purity_lt"]), (r["next_ge"], r["purity_ge"])):
            child = len(left)
            left.append(-1), right.append(-1), split.append(0), parents.append(node)
            if records[nxt - 1]["next_lt"] == 0:  # the walk ends: a leaf of +-weight
                cond.append(alpha if purity > model.purity_cut else -alpha)
            else:
                cond.append(0.0)
                queue.append((child, int(nxt)))
    k = len(left)
    return {"base_weights": cond, "categories": [], "categories_nodes": [],
            "categories_segments": [], "categories_sizes": [], "default_left": [0] * k,
            "id": index, "left_children": left, "loss_changes": [0.0] * k, "parents": parents,
            "right_children": right, "split_conditions": cond, "split_indices": split,
            "split_type": [0] * k, "sum_hessian": [1.0] * k,
            "tree_param": {"num_deleted": "0", "num_feature": "52", "num_nodes": str(k),
                           "size_leaf_vector": "0"}}


def export(model):
    trees = [xgboost_tree(model, t, t) for t in range(model.n_trees)]
    return {"learner": {
        "attributes": {}, "feature_names": [], "feature_types": [],
        "gradient_booster": {"model": {
            "gbtree_model_param": {"num_parallel_tree": "1", "num_trees": str(len(trees)),
                                   "size_leaf_vector": "0"},
            "tree_info": [0] * len(trees), "trees": trees}, "name": "gbtree"},
        "learner_model_param": {"base_score": "0", "boost_from_average": "0", "num_class": "0",
                                "num_feature": "52", "num_target": "1"},
        "objective": {"name": "reg:squarederror", "reg_loss_param": {"scale_pos_weight": "1"}}},
        "version": [1, 7, 4]}


def best_of(rounds, f):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def main(build):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([f"{build}/tools/gen/bdtgen", "--seed=7", "--trees=1000", "--nodes=89",
                        "--signal=55000", "--background=55000", tmp], check=True,
                       stdout=subprocess.DEVNULL)
        model = bdteval.Model(f"{tmp}/treeindex.dat")
        values = bdteval.read_events(f"{tmp}/test.dat").values
    events = np.ascontiguousarray(np.resize(values, (1_000_000, 52)))
    booster = xgboost.Booster()
    booster.load_model(bytearray(json.dumps(export(model)).encode()))
    ours = model.predict(events[:20000])
    theirs = booster.inplace_predict(events[:20000])
    assert np.allclose(ours, theirs, rtol=1e-4, atol=1e-3), np.abs(ours - theirs).max()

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
