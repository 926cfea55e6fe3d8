"""The bdteval module on the golden files: rows bit for bit as the real
library read them back, the listing, row selections, and damaged files."""

import errno
import os
import pathlib
import re

import numpy as np
import pytest

import bdteval

ROOTS = [os.environ["BDTEVAL_GOLDEN_DIR"], os.environ["BDTEVAL_GOLDEN_QE_DIR"]]
CASES = sorted(p.parent for root in ROOTS for p in pathlib.Path(root).glob("*/trelvander.ntp"))


def parse_dump(path):
    """The ntuples of a trelvander.dump: id -> (title, tags, entries, rows as uint32)."""
    ntuples = {}
    current = None
    for line in path.read_text().splitlines():
        words = line.split()
        if line.startswith("ntuple "):
            ident = int(words[1])
            title = line.split('title="', 1)[1].rsplit('"', 1)[0]
            entries = int(line.rsplit("entries=", 1)[1])
            current = ntuples[ident] = {"title": title, "entries": entries, "rows": []}
        elif line.startswith("tags ") and current is not None:
            current["tags"] = words[1:]
        elif line.startswith("row ") and current is not None:
            current["rows"].append([int(w.split(":")[0], 16) for w in words[2:]])
    return ntuples


def case_id(path):
    return f"{path.parent.name}/{path.name}"


@pytest.mark.parametrize("case", CASES, ids=case_id)
def test_rows_equal_the_golden_dump_bit_for_bit(case):
    dump = parse_dump(case / "trelvander.dump")
    listed = bdteval.list(case / "trelvander.ntp")
    assert [n["id"] for n in listed] == sorted(dump)
    for entry in listed:
        expected = dump[entry["id"]]
        assert entry["title"] == expected["title"]
        assert entry["tags"] == expected["tags"]
        assert entry["entries"] == expected["entries"]
        rows = bdteval.read(str(case / "trelvander.ntp"), entry["id"])
        assert rows.dtype.names == tuple(expected["tags"])
        assert all(rows.dtype[name] == np.dtype("=f4") for name in rows.dtype.names)
        bits = rows.view(np.uint32).reshape(len(rows), len(expected["tags"]))
        want = np.array(expected["rows"], dtype=np.uint32).reshape(-1, len(expected["tags"]))
        np.testing.assert_array_equal(bits, want)


@pytest.fixture
def example():
    return pathlib.Path(os.environ["BDTEVAL_GOLDEN_DIR"]) / "gen_2000x100" / "trelvander.ntp"


@pytest.mark.parametrize("rows, expected", [
    (None, slice(None)),
    (5, slice(0, 5)),
    (0, slice(0, 0)),
    (10**9, slice(None)),
    (slice(3, 9), slice(3, 9)),
    (slice(-4, None), slice(-4, None)),
    (slice(100, 50), slice(100, 50)),
])
def test_row_selections_are_slices_of_the_whole(example, rows, expected):
    whole = bdteval.read(example, 12)
    part = bdteval.read(example, 12, rows=rows)
    np.testing.assert_array_equal(part.view(np.uint32), whole[expected].view(np.uint32))


@pytest.mark.parametrize("rows, error, message", [
    (-1, ValueError, "cannot be negative"),
    (-10**30, ValueError, "cannot be negative"),
    (10**30, OverflowError, "rows: 1" + 30 * "0" + " is too large"),
    (slice(0, 10, 2), ValueError, "step 1"),
    ("10", TypeError, "None, an integer or a slice"),
    (1.5, TypeError, "None, an integer or a slice"),
    (np.float64(3), TypeError, "None, an integer or a slice"),
    (np.int64(-2), ValueError, "cannot be negative")])
def test_bad_row_selections_raise(example, rows, error, message):
    with pytest.raises(error, match=message):
        bdteval.read(example, 12, rows=rows)


@pytest.mark.parametrize("rows", [np.int64(4), np.int32(4), np.uint8(4), np.intp(4)])
def test_any_integer_selects_rows(example, rows):
    np.testing.assert_array_equal(bdteval.read(example, np.int64(12), rows=rows).view(np.uint32),
                                  bdteval.read(example, 12, rows=4).view(np.uint32))


def test_a_missing_file_is_file_not_found_and_a_bdteval_error(tmp_path):
    missing = tmp_path / "absent.ntp"
    for call in (lambda: bdteval.list(missing), lambda: bdteval.read(missing, 12)):
        with pytest.raises(FileNotFoundError) as raised:
            call()
        assert isinstance(raised.value, bdteval.Error)
        assert isinstance(raised.value, bdteval.MissingFileError)
        assert raised.value.errno == errno.ENOENT
        assert raised.value.filename == str(missing)


def test_the_version_is_a_release_number():
    assert re.fullmatch(r"\d+\.\d+\.\d+", bdteval.__version__)


def test_unknown_ntuple_is_a_key_error_naming_the_ones_there(example):
    with pytest.raises(KeyError, match=r"no ntuple 7 \(ntuples: 10, 12\)"):
        bdteval.read(example, 7)


def test_damaged_files_raise_with_the_readers_message(example, tmp_path):
    data = example.read_bytes()
    truncated = tmp_path / "truncated.ntp"
    truncated.write_bytes(data[:-4096])
    # The rows are read lazily: a buffer overwritten with zeros is found only
    # when the rows are read, not when the file is listed.
    zeroed = tmp_path / "zeroed.ntp"
    zeroed.write_bytes(data[:len(data) // 2] + bytes(4096) + data[len(data) // 2 + 4096:])
    for path in (truncated, zeroed, tmp_path / "absent.ntp"):
        with pytest.raises(bdteval.Error, match=str(path)) as raised:
            for entry in bdteval.list(path):
                bdteval.read(path, entry["id"])
        assert isinstance(raised.value, RuntimeError)
        assert len(str(raised.value)) > len(str(path)) + 2  # the reason follows the path


def test_an_unfinished_file_raises_saying_so():
    broken = pathlib.Path(os.environ["BDTEVAL_GOLDEN_BROKEN_DIR"]) / "trelvander.ntp"
    for call in (lambda: bdteval.list(broken), lambda: bdteval.read(broken, 12)):
        with pytest.raises(bdteval.Error, match="incomplete file: .*record quota"):
            call()


def test_a_pandas_data_frame_in_three_lines(example):
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame(bdteval.read(example, 12))
    assert list(frame.columns) == ["ntree", "energy", "radius", "rtowall", "boost", "signal"]
    assert len(frame) == bdteval.list(example)[1]["entries"]


# What is not a regular file is refused at once, without waiting on a FIFO
# for a writer; a name with a NUL byte is refused as open() refuses it (the
# system would see only the part before it).
@pytest.mark.parametrize("make, error, message", [
    (lambda d, f: (os.mkfifo(d / "f.ntp"), d / "f.ntp")[1], bdteval.Error,
     "not a regular file but a FIFO"),
    (lambda d, f: d, bdteval.Error, "not a regular file but a directory"),
    (lambda d, f: pathlib.Path("/dev/null"), bdteval.Error, "not a regular file but a character"),
    (lambda d, f: str(f) + "\0x", ValueError, "embedded null byte"),
    (lambda d, f: os.fsencode(f) + b"\0x", ValueError, "embedded null byte"),
])
def test_what_is_not_a_regular_file_is_refused_without_blocking(tmp_path, example, make, error,
                                                                 message):
    path = make(tmp_path, example)
    for call in (lambda: bdteval.list(path), lambda: bdteval.read(path, 12)):
        with pytest.raises(error, match=message):
            call()


# A file whose structure disagrees with itself is refused as damaged when it
# is listed, not read as if whole: the third record zeroed (the keys), and
# the entries of ntuple 12 raised by 50 in its header (stale rows of an
# earlier buffer would follow).
def test_a_damaged_file_is_refused_when_listed(example, tmp_path):
    data = bytearray(example.read_bytes())
    zeroed = data[:2 * 4096] + bytes(4096) + data[3 * 4096:]
    raised = bytearray(data)
    listed = bdteval.list(example)[1]["entries"]
    # The final header is the last object written; its entry count is the
    # last word of the file holding that number.
    at = raised.rfind(listed.to_bytes(4, "big"))
    raised[at:at + 4] = (listed + 50).to_bytes(4, "big")
    for name, image, message in (
            ("zeroed.ntp", zeroed, r"damaged file: key \(0,0\) .* has no cycle"),
            ("raised.ntp", raised, "damaged file: ntuple 12: its header counts {} rows".format(
                listed + 50))):
        path = tmp_path / name
        path.write_bytes(bytes(image))
        with pytest.raises(bdteval.Error, match=message):
            bdteval.list(path)
