"""bdtscore against bdteval.Model.predict: the same scores bit for bit as
text and as .npy, from files and standard input, with and without counts."""

import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import bdteval

BDTSCORE = os.environ["BDTEVAL_BDTSCORE"]
EXAMPLE = pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"]) / "gen_2000x100"
MODEL = EXAMPLE / "treeindex.dat"
EVENTS = EXAMPLE / "test.dat"


def run(*args, stdin=None, stdout=subprocess.PIPE):
    return subprocess.run([BDTSCORE, *map(str, args)], input=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, check=False)


def table(text, delimiter=","):
    return np.genfromtxt(io.BytesIO(text), delimiter=delimiter, names=True, dtype=None)


@pytest.mark.parametrize("fmt, delimiter", [("csv", ","), ("tsv", "\t")])
def test_text_rows_read_back_to_the_predicted_scores(fmt, delimiter):
    model = bdteval.Model(MODEL)
    values = bdteval.read_events(EVENTS).values
    expected = model.predict(values, trees=[10, 55, 100])
    result = run("--trees=10,55,100", "--threads=3", "-f", fmt, MODEL, EVENTS)
    assert result.returncode == 0, result.stderr
    rows = table(result.stdout, delimiter)
    assert rows.dtype.names == ("event", "score_10", "score_55", "score_100")
    assert list(rows["event"][:3]) == [1, 2, 3]
    for j, name in enumerate(["score_10", "score_55", "score_100"]):
        np.testing.assert_array_equal(rows[name].astype(np.float32).view(np.uint32),
                                      expected[:, j].view(np.uint32))


def test_standard_input_without_counts_and_several_files():
    lines = EVENTS.read_bytes().split(b"\n", 1)[1]  # the events without the counts line
    model = bdteval.Model(MODEL)
    expected = model.predict(bdteval.read_events(EVENTS).values)
    piped = run("--no-counts", MODEL, "-", stdin=lines)
    assert piped.returncode == 0, piped.stderr
    np.testing.assert_array_equal(table(piped.stdout)["score_100"].astype(np.float32), expected)
    both = run(MODEL, EVENTS, EVENTS)
    lines = both.stdout.splitlines()
    assert lines[0] == b"file,event,score_100" and len(lines) == 1 + 2 * len(expected)
    assert lines[-1].startswith(str(EVENTS).encode() + b",2000,")


def test_npy_output_is_a_structured_array(tmp_path):
    out = tmp_path / "scores.npy"
    with out.open("wb") as f:
        result = run("--format=npy", "--trees=0,100", MODEL, EVENTS, stdout=f)
    assert result.returncode == 0, result.stderr
    a = np.load(out)
    expected = bdteval.Model(MODEL).predict(bdteval.read_events(EVENTS).values)
    assert a.dtype.names == ("event", "score_0", "score_100")
    np.testing.assert_array_equal(a["score_100"].view(np.uint32), expected.view(np.uint32))
    assert a["event"][-1] == len(expected) and not a["score_0"].any()


@pytest.mark.parametrize(
    "args, status, message",
    [
        (["--trees=101", MODEL], 2, b"the model has 100 trees"),
        (["--trees=a", MODEL], 2, b"invalid tree count 'a'"),
        (["--format=xml", MODEL], 2, b"unknown format 'xml'"),
        ([], 2, b"missing MODEL"),
        ([EVENTS, EVENTS], 0, b"warning: " + str(EVENTS).encode() + b": this looks like an event file"),
        ([MODEL, MODEL], 1, b"treeindex.dat, line 1"),
    ],
)
def test_mistakes_are_reported(args, status, message):
    result = run(*args, stdin=b"")
    assert result.returncode == status
    assert message in result.stderr
