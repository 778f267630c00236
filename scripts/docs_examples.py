"""The Python examples of docs/python.md run as they are written there, for the figure scripts
and the tests that hold them to their text."""
import re
from pathlib import Path

DOC = Path(__file__).resolve().parents[1] / "docs" / "python.md"


def run_example(heading):
    """Runs the first python block of the section `## heading` in the current folder; returns
    the names it leaves."""
    section = DOC.read_text().split(f"\n## {heading}\n", 1)[1].split("\n## ", 1)[0]
    code = re.search(r"```python\n(.*?)```", section, flags=re.S).group(1)
    names = {"__name__": "docs_example"}
    exec(compile(code, f"{DOC.name}, {heading}", "exec"), names)
    return names
