"""Small vector toolkit for the kit's icon artwork.

Shapes are built from sub-paths of lines and cubic curves, then written in JUCE's binary path
format (the one juce::Path::loadPathFromData reads): a winding byte, one command byte per
element followed by little-endian 32-bit floats, and an "e" end marker.
"""

import math
import struct

# Screen coordinates throughout: y grows downwards, so increasing angles turn clockwise.


class SubPath:
    def __init__(self, x, y):
        self.start = (x, y)
        self.segments = []  # ("l", p) or ("b", c1, c2, p)
        self.closed = False

    def current(self):
        return self.segments[-1][-1] if self.segments else self.start

    def points(self):
        """Every stored point, control points included (JUCE's bounds include them too)."""
        pts = [self.start]
        for seg in self.segments:
            pts.extend(seg[1:])
        return pts

    def signed_area(self):
        """Shoelace area of the control polygon: positive for clockwise on screen."""
        pts = self.points()
        return 0.5 * sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))

    def reversed(self):
        out = SubPath(*self.current())
        ends = [self.start] + [seg[-1] for seg in self.segments]
        for i in range(len(self.segments) - 1, -1, -1):
            seg, before = self.segments[i], ends[i]
            if seg[0] == "l":
                out.segments.append(("l", before))
            else:
                out.segments.append(("b", seg[2], seg[1], before))
        out.closed = self.closed
        return out

    def mapped(self, fn):
        out = SubPath(*fn(self.start))
        out.segments = [(seg[0],) + tuple(fn(p) for p in seg[1:]) for seg in self.segments]
        out.closed = self.closed
        return out


class Shape:
    def __init__(self):
        self.subpaths = []

    # -- building ------------------------------------------------------------------------------
    def move(self, x, y):
        self.subpaths.append(SubPath(x, y))
        return self

    def line(self, x, y):
        self._ensure((x, y)).segments.append(("l", (x, y)))
        return self

    def cubic(self, x1, y1, x2, y2, x3, y3):
        self._ensure((x1, y1)).segments.append(("b", (x1, y1), (x2, y2), (x3, y3)))
        return self

    def close(self):
        self.subpaths[-1].closed = True
        return self

    def arc(self, cx, cy, r, a0, a1):
        """Circular arc from angle a0 to a1 (degrees, either direction). It starts a sub-path when
        none is open and otherwise joins the current point with a line when they differ. Pieces
        end at every multiple of 90 degrees, so control points stay inside the arc's own box."""
        start = _on_circle(cx, cy, r, a0)
        if not self.subpaths or self.subpaths[-1].closed:
            self.move(*start)
        elif _dist(self.subpaths[-1].current(), start) > 1e-9:
            self.line(*start)

        cuts = [a0]
        if a1 > a0:
            k = math.floor(a0 / 90.0) + 1
            while k * 90.0 < a1:
                cuts.append(k * 90.0)
                k += 1
        else:
            k = math.ceil(a0 / 90.0) - 1
            while k * 90.0 > a1:
                cuts.append(k * 90.0)
                k -= 1
        cuts.append(a1)

        for b0, b1 in zip(cuts, cuts[1:]):
            t0, t1 = math.radians(b0), math.radians(b1)
            handle = 4.0 / 3.0 * math.tan((t1 - t0) / 4.0) * r
            p0, p3 = _on_circle(cx, cy, r, b0), _on_circle(cx, cy, r, b1)
            c1 = (p0[0] - handle * math.sin(t0), p0[1] + handle * math.cos(t0))
            c2 = (p3[0] + handle * math.sin(t1), p3[1] - handle * math.cos(t1))
            self.cubic(*c1, *c2, *p3)
        return self

    def circle(self, cx, cy, r, clockwise=True):
        self.arc(cx, cy, r, 0.0, 360.0 if clockwise else -360.0)
        return self.close()

    def capsule(self, x0, y0, x1, y1, r):
        """A bar with round ends around the segment (x0, y0)-(x1, y1), drawn clockwise."""
        a = math.degrees(math.atan2(y1 - y0, x1 - x0))
        self.arc(x1, y1, r, a - 90.0, a + 90.0)
        self.arc(x0, y0, r, a + 90.0, a + 270.0)
        return self.close()

    def add(self, other):
        self.subpaths.extend(other.subpaths)
        return self

    def _ensure(self, p):
        if not self.subpaths or self.subpaths[-1].closed:
            self.move(*p)
        return self.subpaths[-1]

    # -- measuring and placing -----------------------------------------------------------------
    def bounds(self):
        pts = [p for sp in self.subpaths for p in sp.points()]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)

    def mapped(self, fn):
        out = Shape()
        out.subpaths = [sp.mapped(fn) for sp in self.subpaths]
        return out

    # -- writing -------------------------------------------------------------------------------
    def encode(self):
        out = bytearray(b"n")

        def put(cmd, *pts):
            out.extend(cmd.encode())
            for x, y in pts:
                out.extend(struct.pack("<ff", x, y))

        for sp in self.subpaths:
            put("m", sp.start)
            for seg in sp.segments:
                put(seg[0], *seg[1:])
            if sp.closed:
                put("c")
        out.extend(b"e\0\0")
        return bytes(out)

    def to_svg_path(self):
        parts = []
        for sp in self.subpaths:
            parts.append("M%.4f %.4f" % sp.start)
            for seg in sp.segments:
                if seg[0] == "l":
                    parts.append("L%.4f %.4f" % seg[1])
                else:
                    parts.append("C%.4f %.4f %.4f %.4f %.4f %.4f" % (seg[1] + seg[2] + seg[3]))
            if sp.closed:
                parts.append("Z")
        return " ".join(parts)


def fit(shapes, width, height):
    """Maps shapes (as one group) so that their common box becomes (0, 0, width, height)."""
    group = Shape()
    for s in shapes:
        group.add(s)
    x0, y0, x1, y1 = group.bounds()
    sx, sy = width / (x1 - x0), height / (y1 - y0)
    fn = lambda p: ((p[0] - x0) * sx, (p[1] - y0) * sy)
    return [s.mapped(fn) for s in shapes], (sx, sy)


def parse_points(text):
    """Reads a shape written as one command per line: "m x y", "l x y",
    "b x1 y1 x2 y2 x3 y3" and "c"; "#" starts a comment."""
    shape = Shape()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        cmd, args = line[0], [float(v) for v in line[1:]]
        expected = {"m": 2, "l": 2, "b": 6, "c": 0}.get(cmd)
        if expected is None or len(args) != expected:
            raise ValueError("line %d: cannot read %r" % (number, raw))
        {"m": shape.move, "l": shape.line, "b": shape.cubic, "c": shape.close}[cmd](*args)
    return shape


def _on_circle(cx, cy, r, degrees):
    t = math.radians(degrees)
    return (cx + r * math.cos(t), cy + r * math.sin(t))


def _dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])
