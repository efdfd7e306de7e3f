"""Drawing code of the kit's drawn icons. Change the numbers here and run
tools/make_path_data.py to write gui/QN_PathData.h again.

Units are the icons' own; the generator maps every icon onto its nominal box afterwards, so
only shapes and proportions matter. Outer outlines run clockwise on screen and holes
anticlockwise, which non-zero winding fills as intended.
"""

import math

from pathart import Shape

# -- gear: eight teeth around a round hole -------------------------------------------------------
GEAR_TEETH = 8
GEAR_TIP_RADIUS = 12.1
GEAR_ROOT_RADIUS = 9.0
GEAR_TIP_HALF_ANGLE = 10.5     # degrees either side of a tooth's centre line, at the tip
GEAR_ROOT_HALF_ANGLE = 15.5    # ... and where the tooth meets the body
GEAR_HOLE_RADIUS = 4.2


def gear():
    shape = Shape()
    pitch = 360.0 / GEAR_TEETH

    for tooth in range(GEAR_TEETH):
        centre = tooth * pitch
        shape.arc(0.0, 0.0, GEAR_ROOT_RADIUS, centre - pitch + GEAR_ROOT_HALF_ANGLE, centre - GEAR_ROOT_HALF_ANGLE)
        shape.arc(0.0, 0.0, GEAR_TIP_RADIUS, centre - GEAR_TIP_HALF_ANGLE, centre + GEAR_TIP_HALF_ANGLE)

    shape.close()
    shape.circle(0.0, 0.0, GEAR_HOLE_RADIUS, clockwise=False)
    return shape


# -- power symbol: a ring open at the top with a bar standing in the gap -----------------------
POWER_RING_RADIUS = 15.4        # outer edge
POWER_STROKE = 3.3
POWER_GAP_HALF_ANGLE = 40.0     # the opening, measured from the top either way
POWER_BAR_OVERHANG = 0.5        # how far the bar reaches above the ring
POWER_BAR_BOTTOM = -0.35        # lowest point of the bar, relative to the ring's centre


def power():
    shape = Shape()
    r = POWER_STROKE * 0.5
    mid = POWER_RING_RADIUS - r
    start = -90.0 + POWER_GAP_HALF_ANGLE        # right end of the ring
    end = 270.0 - POWER_GAP_HALF_ANGLE          # left end, going clockwise round the bottom

    shape.arc(0.0, 0.0, POWER_RING_RADIUS, start, end)
    cx, cy = mid * math.cos(math.radians(end)), mid * math.sin(math.radians(end))
    shape.arc(cx, cy, r, end, end + 180.0)
    shape.arc(0.0, 0.0, POWER_RING_RADIUS - POWER_STROKE, end, start)
    cx, cy = mid * math.cos(math.radians(start)), mid * math.sin(math.radians(start))
    shape.arc(cx, cy, r, start + 180.0, start + 360.0)
    shape.close()

    top = -POWER_RING_RADIUS - POWER_BAR_OVERHANG
    shape.capsule(0.0, top + r, 0.0, POWER_BAR_BOTTOM - r, r)
    return shape


# -- logo: a wave ribbon with a "Q" above its first trough and an "N" below its last crest ------
LOGO_WIDTH = 125.6
LOGO_HEIGHT = 34.5
LOGO_STROKE = 3.6
LOGO_PERIODS = 1.5              # crest at the left end, trough at the right end
LOGO_SEGMENTS = 12              # cubic pieces per edge of the ribbon
LOGO_LETTER_STROKE = 3.5
LOGO_Q = dict(cx=41.9, cy=11.6, radius=9.6, tail=(7.6, 14.0, 45.0))   # tail: from, to, angle
LOGO_N = dict(left=74.9, right=92.5, top=12.9, bottom=32.1)


def _wave_centre(x):
    """Centre line of the ribbon: crest at the left end, so its edges touch the box exactly."""
    h = LOGO_STROKE * 0.5
    amplitude = (LOGO_HEIGHT - LOGO_STROKE) * 0.5
    k = LOGO_PERIODS * 2.0 * math.pi / (LOGO_WIDTH - LOGO_STROKE)
    return LOGO_HEIGHT * 0.5 - amplitude * math.cos(k * (x - h))


def _wave_edge(x, side):
    """A point on one edge of the ribbon: the centre line moved along its normal."""
    d = 1e-5
    slope = (_wave_centre(x + d) - _wave_centre(x - d)) / (2.0 * d)
    n = math.hypot(1.0, slope)
    offset = side * LOGO_STROKE * 0.5
    return (x - offset * slope / n, _wave_centre(x) + offset / n)


def _edge_curve(shape, x0, x1, side):
    """Follows one edge of the ribbon from x0 to x1 with Hermite pieces turned into cubics."""
    d = 1e-5
    xs = [x0 + (x1 - x0) * i / LOGO_SEGMENTS for i in range(LOGO_SEGMENTS + 1)]

    def tangent(x):
        a, b = _wave_edge(x - d, side), _wave_edge(x + d, side)
        return ((b[0] - a[0]) / (2.0 * d), (b[1] - a[1]) / (2.0 * d))

    for xa, xb in zip(xs, xs[1:]):
        pa, pb = _wave_edge(xa, side), _wave_edge(xb, side)
        ta, tb = tangent(xa), tangent(xb)
        third = (xb - xa) / 3.0
        shape.cubic(pa[0] + ta[0] * third, pa[1] + ta[1] * third,
                    pb[0] - tb[0] * third, pb[1] - tb[1] * third,
                    pb[0], pb[1])


def logo_wave():
    shape = Shape()
    h = LOGO_STROKE * 0.5
    left, right = h, LOGO_WIDTH - h

    shape.move(*_wave_edge(left, -1))
    _edge_curve(shape, left, right, -1)                              # upper edge, rightwards
    shape.arc(right, _wave_centre(right), h, -90.0, 90.0)            # round right end
    _edge_curve(shape, right, left, +1)                              # lower edge, leftwards
    shape.arc(left, _wave_centre(left), h, 90.0, 270.0)              # round left end
    return shape.close()


def logo_letters():
    shape = Shape()
    r = LOGO_LETTER_STROKE * 0.5

    q = LOGO_Q
    shape.circle(q["cx"], q["cy"], q["radius"])
    shape.circle(q["cx"], q["cy"], q["radius"] - LOGO_LETTER_STROKE, clockwise=False)
    start, stop, angle = q["tail"]
    ux, uy = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    shape.capsule(q["cx"] + ux * start, q["cy"] + uy * start, q["cx"] + ux * stop, q["cy"] + uy * stop, r)

    n = LOGO_N
    top, bottom = n["top"] + r, n["bottom"] - r
    shape.capsule(n["left"] + r, bottom, n["left"] + r, top, r)
    shape.capsule(n["left"] + r, top, n["right"] - r, bottom, r)
    shape.capsule(n["right"] - r, bottom, n["right"] - r, top, r)
    return shape


def logo_full():
    return Shape().add(logo_wave()).add(logo_letters())
