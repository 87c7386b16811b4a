"""The map in ARCHITECTURE.md holds for the tree: its layer drawing is the
order the includes must keep (down only, never up or sideways), and every
folder of src/ is on the map, in the drawing and in the README's layout."""

import re

import pytest

import sandbox as sb

SRC = sb.REPO / "src"
MAP = (sb.REPO / "ARCHITECTURE.md").read_text(encoding="utf-8")
INCLUDE = re.compile(r'^#include "([a-z_]+)/', re.M)


def layers():
    """The drawing's folders by layer, top first: {folder: depth}. A line
    names its folders in its first 24 columns; the rest describes them."""
    drawing = MAP.split("## Layers", 1)[1].split("```")[1]
    return {folder: number for number, line in enumerate(drawing.strip().splitlines())
            for folder in re.findall(r"([a-z]+)/", line[:24])}


def top_folders():
    return sorted(path.name for path in SRC.iterdir() if path.is_dir())


def test_every_folder_of_src_is_drawn_described_and_in_the_readme():
    readme = (sb.REPO / "README.md").read_text(encoding="utf-8")
    layout = readme.split("Layout: ", 1)[1].split("\n\n", 1)[0]
    for folder in top_folders():
        assert folder in layers(), f"src/{folder}/ is not in the drawing of ARCHITECTURE.md"
        assert f"`src/{folder}/`" in MAP, f"src/{folder}/ has no line in ARCHITECTURE.md"
        assert f"`{folder}`" in layout, f"src/{folder}/ is not in the README's layout"
    assert sorted(layers()) == top_folders(), "the drawing names a folder src/ does not have"


def test_includes_point_down_the_drawing():
    depth = layers()
    wrong = []
    for source in sorted(SRC.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        own = source.relative_to(SRC).parts[0]
        for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
            if included != own and included in depth and depth[included] <= depth[own]:
                wrong.append(f"{source.relative_to(sb.REPO)} includes {included}/")
    assert wrong == []


@pytest.mark.parametrize("line, found", [
    ('#include "apply/xml_tree.h"', ["apply"]),
    ('#include <vector>', []),
    ('// #include "app/entry.h"', []),
])
def test_the_include_pattern_reads_only_project_includes(line, found):
    assert INCLUDE.findall(line) == found
