"""The examples of README.md's "Using the model elsewhere", run as written,
in order, in a folder holding the bundled example's treeindex.dat and
test.dat."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

pytest.importorskip("xgboost", reason="python3-xgboost is not installed (make deps)")
pytest.importorskip("sklearn", reason="python3-sklearn is not installed (make deps)")
if shutil.which("dot") is None:
    pytest.skip("graphviz is not installed (make deps)", allow_module_level=True)

SOURCE = pathlib.Path(os.environ["BDTEVAL_SOURCE_DIR"])
TOOLS = os.environ["BDTEVAL_TOOL_DIRS"].split(os.pathsep)


def examples():
    text = (SOURCE / "README.md").read_text()
    section = text.split("\n## Using the model elsewhere\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```(sh|python)\n(.*?)```", section, flags=re.S)


def test_the_section_has_its_examples():
    kinds = [kind for kind, _ in examples()]
    assert kinds.count("sh") >= 2 and kinds.count("python") >= 3


def test_examples_run_as_written(tmp_path):
    for name in ("treeindex.dat", "test.dat"):
        shutil.copy(SOURCE / "examples" / name, tmp_path / name)
    env = dict(os.environ, PATH=os.pathsep.join(TOOLS + [os.environ["PATH"]]))
    for kind, code in examples():
        command = ["bash", "-euo", "pipefail", "-c", code] if kind == "sh" else [sys.executable,
                                                                                 "-c", code]
        result = subprocess.run(command, cwd=tmp_path, env=env, capture_output=True, text=True)
        assert result.returncode == 0, f"{kind} example failed:\n{code}\n{result.stderr}"
    assert (tmp_path / "tree1.svg").read_text().lstrip().startswith("<?xml")
    assert (tmp_path / "inside.csv").read_text().startswith("quantity,index,value\n")
