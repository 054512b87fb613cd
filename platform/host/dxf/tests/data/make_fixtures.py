#!/usr/bin/env python3
"""Writes the DXF fixtures of the importer's tests (Debian's python3-ezdxf).

Each file shows one behaviour; the tests hold the expected numbers themselves, so this
script is needed only to change a fixture: run it in this folder and commit the files.
"""
import math
import ezdxf


def new(version="R2000", insunits=4):
    doc = ezdxf.new(version)
    if insunits is not None:
        doc.header["$INSUNITS"] = insunits
    return doc


def save(doc, name, edits=()):
    doc.saveas(name)
    if edits:
        text = open(name, encoding="utf-8").read()
        for old, new in edits:
            assert old in text, (name, old)
            text = text.replace(old, new, 1)
        open(name, "w", encoding="utf-8").write(text)


def entity_rows():
    doc = new()
    doc.modelspace().add_line((10, 20), (70, -5), dxfattribs={"layer": "Cut"})
    save(doc, "line.dxf")

    # A closed outline: straight, a counter-clockwise half circle, straight, a clockwise
    # bulge back to the start; constant width 0.5. An open one with a bulge of 0.
    doc = new()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 0), (40, 0, 0, 0, 1), (40, 20, 0, 0, 0), (0, 20, 0, 0, -0.5)],
                       close=True, dxfattribs={"const_width": 0.5})
    msp.add_lwpolyline([(100, 0, 0, 0, 0), (110, 5, 0, 0, 0), (120, 0, 0, 0, 0)])
    save(doc, "lwpolyline.dxf")

    doc = new("R12", insunits=None)
    doc.header["$MEASUREMENT"] = 1
    doc.modelspace().add_polyline2d([(0, 0, 0, 0, 0), (40, 0, 0, 0, 1), (40, 20, 0, 0, 0), (0, 20, 0, 0, -0.5)],
                                    format="xyseb", close=True)
    save(doc, "polyline_r12.dxf")

    doc = new()
    msp = doc.modelspace()
    msp.add_arc((10, 10), 5, 30, 120)
    msp.add_circle((-20, 5), 7.5)
    save(doc, "arcs.dxf")

    # Mirrored geometry as CAD programs write it: extrusion (0, 0, -1).
    doc = new()
    msp = doc.modelspace()
    msp.add_arc((10, 0), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((3, 4), 2, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0)], dxfattribs={"extrusion": (0, 0, -1)})
    save(doc, "mirrored_arc.dxf")

    doc = new()
    msp = doc.modelspace()
    msp.add_ellipse((0, 0), major_axis=(20, 10), ratio=0.5)
    msp.add_ellipse((50, 0), major_axis=(0, 15), ratio=0.4, start_param=0.3, end_param=2.5)
    save(doc, "ellipses.dxf")

    doc = new()
    doc.modelspace().add_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
    save(doc, "spline_fit.dxf")

    # A rational quarter circle of radius 10 about the origin, and an open cubic.
    doc = new()
    msp = doc.modelspace()
    msp.add_rational_spline([(10, 0), (10, 10), (0, 10)], [1, math.sqrt(0.5), 1], degree=2,
                            knots=[0, 0, 0, 1, 1, 1])
    msp.add_open_spline([(0, 0), (10, 20), (20, -10), (30, 15), (40, 0), (50, 5)], degree=3,
                        knots=[0, 0, 0, 0, 1, 2, 3, 3, 3, 3])
    save(doc, "spline_nurbs.dxf")

    doc = new()
    doc.modelspace().add_point((3, 4, 0))
    save(doc, "point.dxf")

    # Kinds the importer counts and skips, beside one line it imports.
    doc = new()
    msp = doc.modelspace()
    msp.add_text("HELLO", dxfattribs={"height": 5, "insert": (0, 0)})
    msp.add_mtext("two\\Plines", dxfattribs={"insert": (0, 20), "char_height": 3})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    msp.add_3dface([(0, 0, 0), (10, 0, 0), (10, 10, 5), (0, 10, 5)])
    msp.add_solid([(20, 0), (30, 0), (20, 10), (30, 10)])
    msp.add_line((0, -10), (50, -10))
    save(doc, "skipped.dxf")


def blocks():
    # BOLT about its base point (5, 5): a circle, a line and a quarter arc.
    doc = new()
    bolt = doc.blocks.new(name="BOLT", base_point=(5, 5))
    bolt.add_circle((5, 5), 2)
    bolt.add_line((5, 5), (9, 5))
    bolt.add_arc((5, 5), 3, 0, 90)
    pair = doc.blocks.new(name="PAIR", base_point=(0, 0))
    pair.add_blockref("BOLT", (0, 0))
    pair.add_blockref("BOLT", (20, 0), dxfattribs={"rotation": 90})
    msp = doc.modelspace()
    msp.add_blockref("BOLT", (100, 0), dxfattribs={"rotation": 30})
    msp.add_blockref("BOLT", (0, 100), dxfattribs={"xscale": -1})
    msp.add_blockref("BOLT", (200, 0), dxfattribs={"column_count": 3, "row_count": 2,
                                                   "column_spacing": 10, "row_spacing": 20})
    msp.add_blockref("PAIR", (0, 200), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_blockref("BOLT", (300, 0), dxfattribs={"xscale": 2, "yscale": 1})
    save(doc, "blocks.dxf")

    # A closed outline with one bulged side, stretched 2 in x: the half circle becomes half
    # an ellipse, which no arc group holds.
    doc = new()
    tab = doc.blocks.new(name="TAB", base_point=(0, 0))
    tab.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 0, 0, 1), (10, 10, 0, 0, 0), (0, 10, 0, 0, 0)], close=True)
    doc.modelspace().add_blockref("TAB", (0, 0), dxfattribs={"xscale": 2, "yscale": 1})
    save(doc, "stretched_polyline.dxf")


def units_and_layers():
    doc = new(insunits=1)
    doc.modelspace().add_line((0, 0), (2, 1))
    save(doc, "inch.dxf")

    doc = new(insunits=0)
    doc.header["$MEASUREMENT"] = 0
    doc.modelspace().add_line((0, 0), (2, 1))
    save(doc, "measurement_inch.dxf")

    doc = new()
    doc.layers.add("Visible", color=1)
    doc.layers.add("Off", color=3).off()
    doc.layers.add("Frozen", color=5).freeze()
    msp = doc.modelspace()
    for i, layer in enumerate(["Visible", "Off", "Frozen"]):
        msp.add_line((0, i), (10, i), dxfattribs={"layer": layer})
    msp.add_line((0, 5), (10, 5), dxfattribs={"layer": "Visible", "color": 4})
    save(doc, "layers.dxf")


def plate():
    # A 100 x 80 plate of four lines, two holes and a rounded-rectangle boss 60 x 40
    # about (50, 40) with corners of radius 5.
    doc = new()
    msp = doc.modelspace()
    for a, b in [((0, 0), (100, 0)), ((100, 0), (100, 80)), ((100, 80), (0, 80)), ((0, 80), (0, 0))]:
        msp.add_line(a, b, dxfattribs={"layer": "Outline"})
    msp.add_circle((10, 10), 4, dxfattribs={"layer": "Holes"})
    msp.add_circle((90, 70), 4, dxfattribs={"layer": "Holes"})
    b = math.tan(math.radians(22.5))
    msp.add_lwpolyline([(25, 20, 0, 0, 0), (75, 20, 0, 0, b), (80, 25, 0, 0, 0), (80, 55, 0, 0, b),
                        (75, 60, 0, 0, 0), (25, 60, 0, 0, b), (20, 55, 0, 0, 0), (20, 25, 0, 0, b)],
                       close=True, dxfattribs={"layer": "Boss"})
    save(doc, "plate.dxf")


def faults():
    # Skipped with a reason, the rest imported.
    doc = new()
    msp = doc.modelspace()
    msp.add_line((5, 5), (5, 5))
    msp.add_arc((0, 0), 0, 0, 90)
    msp.add_arc((0, 0), 5, 30, 30)
    msp.add_lwpolyline([(0, 0, 0, 0, 0.25), (10, 0, 0, 0, 0), (10, 10, 0, 0, 0)])
    msp.add_line((0, 0), (10, 0))
    save(doc, "degenerate.dxf", [("42\n0.25\n", "42\ninf\n")])

    doc = new()
    msp = doc.modelspace()
    msp.add_open_spline([(0, 0), (1, 1)], degree=3, knots=[0, 0, 0, 0, 1, 1])
    msp.add_open_spline([(0, 0), (1, 1), (2, 0), (3, 1)], degree=3, knots=[0, 0, 0, 0, 1, 1, 0.5, 1])
    msp.add_rational_spline([(0, 0), (1, 1), (2, 0)], [1, 0, 1], degree=2, knots=[0, 0, 0, 1, 1, 1])
    msp.add_line((0, 0), (10, 0))
    save(doc, "bad_splines.dxf")

    # Refused files.
    doc = new()
    a = doc.blocks.new(name="A")
    a.add_line((0, 0), (1, 0))
    a.add_blockref("A", (1, 1))
    doc.modelspace().add_blockref("A", (0, 0))
    save(doc, "self_insert.dxf")

    doc = new()
    a = doc.blocks.new(name="A")
    b = doc.blocks.new(name="B")
    a.add_blockref("B", (1, 0))
    b.add_blockref("A", (0, 1))
    doc.modelspace().add_blockref("A", (0, 0))
    save(doc, "mutual_insert.dxf")

    doc = new()
    for i in range(66):
        blk = doc.blocks.new(name="N%d" % i)
        if i == 65:
            blk.add_line((0, 0), (1, 0))
        else:
            blk.add_blockref("N%d" % (i + 1), (0.5, 0))
    doc.modelspace().add_blockref("N0", (0, 0))
    save(doc, "deep_nesting.dxf")

    doc = new()
    blk = doc.blocks.new(name="DOT")
    blk.add_point((0, 0))
    doc.modelspace().add_blockref("DOT", (0, 0), dxfattribs={"column_count": 1001, "row_count": 1000,
                                                             "column_spacing": 1, "row_spacing": 1})
    save(doc, "big_array.dxf")

    doc = new()
    doc.modelspace().add_line((0, 0), (12.5, 0))
    save(doc, "nan_coordinate.dxf", [("11\n12.5\n", "11\nnan\n")])


if __name__ == "__main__":
    entity_rows()
    blocks()
    units_and_layers()
    plate()
    faults()
