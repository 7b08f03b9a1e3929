"""The interactive examples of README.md and doc/python.md, run as doctests:
each printed figure is what the module gives today."""

import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BLOCK = re.compile(r"```python\n(.*?)```", re.S)


def sessions(name):
    text = (ROOT / name).read_text(encoding="utf-8")
    return [block for block in BLOCK.findall(text) if block.lstrip().startswith(">>>")]


@pytest.mark.parametrize("name", ["README.md", "doc/python.md"])
def test_interactive_examples_print_what_they_show(name):
    blocks = sessions(name)
    assert blocks, f"{name} has no interactive example"
    parser, runner = doctest.DocTestParser(), doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    names = {}  # one session through the file's examples, as a reader would type them
    for k, block in enumerate(blocks):
        test = parser.get_doctest(block, names, f"{name} example {k + 1}", name, 0)
        runner.run(test, clear_globs=False)
        names = test.globs  # a doctest runs in a copy of what it is given
    results = runner.summarize(verbose=False)
    assert results.attempted > 0 and results.failed == 0
