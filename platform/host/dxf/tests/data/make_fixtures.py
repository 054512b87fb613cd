#!/usr/bin/env python3
"""Writes the DXF fixtures of the importer's tests (Debian's python3-ezdxf).

Each file shows one behaviour; the tests hold the expected numbers themselves or read
ezdxf's own reading of the file from the .json beside it, so this script is needed only to
change a fixture: run it in this folder (/usr/bin/python3 make_fixtures.py [group ...]) and
commit the files.
"""
import json
import math
import sys

import ezdxf
import ezdxf.enums
import ezdxf.math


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


def polyline_points(e):
    """Points along a 2D polyline on its exact arcs (ezdxf's paths bend each bulge into
    Bezier curves, up to 2.7e-4 of the radius off the circle), in the world."""
    if e.dxftype() == "LWPOLYLINE":
        pts, z = list(e.get_points("xyb")), e.dxf.elevation
    else:
        pts = [v.format("xyb") for v in e.vertices]
        z = e.dxf.elevation.z if e.dxf.hasattr("elevation") else e.vertices[0].dxf.location.z
    n = len(pts)
    out = []
    closed = e.closed if e.dxftype() == "LWPOLYLINE" else e.is_closed
    for i in range(n if closed else n - 1):
        (x0, y0, b), (x1, y1, _) = pts[i], pts[(i + 1) % n]
        if abs(b) < 1e-12:
            along = [ezdxf.math.Vec2(x0, y0), ezdxf.math.Vec2(x1, y1)]
        else:
            c, a0, a1, r = ezdxf.math.bulge_to_arc((x0, y0), (x1, y1), b)
            along = list(ezdxf.math.ConstructionArc(c, r, math.degrees(a0), math.degrees(a1)).flattening(0.0002))
            if b < 0:
                along.reverse()
        out += along if not out else along[1:]
    return [[q.x, q.y] for q in e.ocs().points_to_wcs(ezdxf.math.Vec3(q.x, q.y, z) for q in out)]


def expect(doc, name):
    """Writes what ezdxf reads of the model space beside the fixture: counts by kind, the
    bounding box and, for every curve and outline, points along it in file order."""
    from ezdxf import path
    msp = doc.modelspace()
    counts, shapes, texts = {}, [], []
    for e in msp:
        counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        if e.dxftype() == "POLYLINE" and e.dxf.flags & 4:
            shapes.append([[v.dxf.location.x, v.dxf.location.y] for v in e.vertices if v.dxf.flags & 8])
        elif e.dxftype() == "SPLINE":
            # ezdxf's own evaluation of the NURBS over its range (knots[p] to knots[n]).
            bs = e.construction_tool()
            k, p, n = list(e.knots), e.dxf.degree, len(e.control_points)
            ts = sorted(set([k[p] + (k[n] - k[p]) * i / 20000 for i in range(20001)] +
                            [t for t in k if k[p] < t < k[n]]))
            shapes.append([[q.x, q.y] for q in bs.points(ts)])
        elif e.dxftype() in ("LWPOLYLINE", "POLYLINE"):
            shapes.append(polyline_points(e))
        elif e.dxftype() in ("LINE", "ARC", "CIRCLE", "ELLIPSE"):
            shapes.append([[q.x, q.y] for q in path.make_path(e).flattening(0.0002)])
        elif e.dxftype() == "TEXT":
            texts.append({"text": e.plain_text(), "height": e.dxf.height,
                          "rotation": e.dxf.rotation})
        elif e.dxftype() == "MTEXT":
            for line in e.plain_text().split("\n"):
                texts.append({"text": line, "height": e.dxf.char_height,
                              "rotation": e.get_rotation()})
    out = {"counts": counts, "shapes": shapes}
    if texts:
        out["texts"] = texts
    points = [q for shape in shapes for q in shape]
    if points:
        out["bbox"] = [min(q[0] for q in points), min(q[1] for q in points),
                       max(q[0] for q in points), max(q[1] for q in points)]
    with open(name.replace(".dxf", ".json"), "w") as f:
        json.dump(out, f)


def import_faults():
    # A spline-fit POLYLINE: its fitted vertices (flag 8) and its frame (flag 16).
    doc = new()
    msp = doc.modelspace()
    frame = [(0, 0), (10, 30), (30, 30), (40, 0)]
    fitted = [(p.x, p.y) for p in ezdxf.math.BSpline(frame, order=4).approximate(12)]
    pl = msp.add_polyline2d([])
    pl.dxf.flags = 4
    pl.append_vertices(fitted, dxfattribs={"flags": 8})
    pl.append_vertices(frame, dxfattribs={"flags": 16})
    save(doc, "spline_fit_polyline.dxf")
    expect(doc, "spline_fit_polyline.dxf")

    # Splines with corners (Bezier pieces joined by triple knots), a closed periodic one,
    # a rational one with a doubled control point, and one whose fit points miss its curve.
    doc = new()
    msp = doc.modelspace()
    msp.add_open_spline([(0, 0), (5, 10), (10, 10), (15, 0), (20, 10), (25, 10), (30, 0)], degree=3,
                        knots=[0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2])
    msp.add_spline().set_closed([(50, 0, 0), (60, 5, 0), (65, 15, 0), (55, 25, 0), (45, 20, 0), (40, 8, 0)], degree=3)
    msp.add_rational_spline([(0, 40), (10, 60), (10, 60), (30, 40), (40, 60)], [1, 3, 0.5, 2, 1], degree=2,
                            knots=[0, 0, 0, 1, 2, 3, 3, 3])
    sp = msp.add_spline(fit_points=[(50, 40), (60, 52), (70, 40), (80, 55)])
    sp.control_points = [(50, 40), (58, 60), (66, 30), (74, 62), (80, 55)]
    sp.knots = [0, 0, 0, 0, 0.4, 1, 1, 1, 1]
    sp.dxf.degree = 3
    save(doc, "spline_corners.dxf")
    expect(doc, "spline_corners.dxf")

    for code, name in [(14, "units_dm.dxf"), (2, "units_ft.dxf")]:
        doc = new(insunits=code)
        doc.header["$MEASUREMENT"] = 1 if code == 14 else 0
        doc.modelspace().add_line((0, 0), (12.5, 3))
        save(doc, name)
    doc = new(insunits=4)
    doc.header["$MEASUREMENT"] = 0
    doc.modelspace().add_line((0, 0), (12.5, 3))
    save(doc, "units_disagree.dxf")

    # Names in the file's code page, and one character it lacks as a \U+ escape.
    for version, name in [("R2000", "codepage_r2000.dxf"), ("R12", "codepage_r12.dxf")]:
        doc = new(version, insunits=None if version == "R12" else 4)
        doc.layers.add("Maß-Ø")
        doc.layers.add("Ω-Kreis")
        blk = doc.blocks.new(name="Schraube_ä")
        blk.add_circle((0, 0), 2)
        msp = doc.modelspace()
        msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Maß-Ø"})
        msp.add_blockref("Schraube_ä", (5, 5), dxfattribs={"layer": "Ω-Kreis"})
        save(doc, name)

    # A closed polyline with bulges in a tilted plane: its arcs are ellipses from above.
    doc = new()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (20, 0, 0, 0, 0), (20, 10, 0, 0, -0.3), (0, 10, 0, 0, 0)],
                       close=True, dxfattribs={"extrusion": (0, 0.6, 0.8)})
    save(doc, "tilted_polyline.dxf")
    expect(doc, "tilted_polyline.dxf")

    doc = new()
    save(doc, "empty.dxf")

    doc = new()
    msp = doc.modelspace()
    msp.add_circle((0, 0), 5)
    msp.add_arc((0, 0), 5, 0, 90)
    msp.add_line((0, 0), (10, 0))
    save(doc, "negative_radius.dxf", [("40\n5.0\n", "40\n-5.0\n"), ("40\n5.0\n", "40\n-5.0\n")])

    # Text: left on the baseline, centred on its alignment point, turned 30 degrees, and a
    # paragraph text of two lines.
    doc = new()
    msp = doc.modelspace()
    msp.add_text("LEFT", dxfattribs={"height": 5, "insert": (10, 20)})
    t = msp.add_text("MID", dxfattribs={"height": 4, "rotation": 30})
    t.set_placement((50, 20), align=ezdxf.enums.TextEntityAlignment.BOTTOM_CENTER)
    msp.add_mtext("First\\PSecond", dxfattribs={"insert": (0, 60), "char_height": 3,
                                                "attachment_point": 1})
    save(doc, "text.dxf")


def readings():
    # ezdxf's reading of fixtures written above, read back from their files.
    for name in ["line.dxf", "units_dm.dxf", "units_ft.dxf", "units_disagree.dxf",
                 "measurement_inch.dxf", "polyline_r12.dxf", "text.dxf", "tilted_polyline.dxf"]:
        expect(ezdxf.readfile(name), name)


GROUPS = {"entity_rows": entity_rows, "blocks": blocks, "units_and_layers": units_and_layers,
          "plate": plate, "faults": faults, "import_faults": import_faults, "readings": readings}

if __name__ == "__main__":
    # With names, only those groups are written (so the other fixtures stay as they are).
    for group in sys.argv[1:] or GROUPS:
        GROUPS[group]()
