"""M2 velocities of the FES2014 and HAMTIDE11a fixtures (fes2014/, hamtide11a/) worked by hand
from the numbers of their CDL texts, with nothing of the library: bilinear weights over the
corners of the point's cell on the velocity file's own axes, land corners (fill value, or
amplitude = phase = 0) dropped and the weights renormalised, the complex constant a e^{i g}
averaged, cm/s to m/s. Run: python3 tests/engine/maker-layouts/velocities_hand_check.py"""
import cmath
import math


def at(lat, lon, lats, lons, amplitude_cm_s, phase_deg):
    j = max(k for k in range(len(lats) - 1) if lats[k] <= lat)
    i = max(k for k in range(len(lons) - 1) if lons[k] <= lon)
    ty = (lat - lats[j]) / (lats[j + 1] - lats[j])
    tx = (lon - lons[i]) / (lons[i + 1] - lons[i])
    total, weights = 0, 0
    for dj, wy in ((0, 1 - ty), (1, ty)):
        for di, wx in ((0, 1 - tx), (1, tx)):
            a, g = amplitude_cm_s[j + dj][i + di], phase_deg[j + dj][i + di]
            if a is None or (a == 0 and g == 0) or wx * wy == 0:
                continue
            total += wx * wy * a * cmath.exp(1j * math.radians(g))
            weights += wx * wy
    value = total / weights / 100
    return round(abs(value), 8), round(math.degrees(cmath.phase(value)) % 360, 6)


_ = None
fes_u = ([40, 40.5, 41], [10.25, 10.75, 11.25, 11.75],
         [[20, 40, 60, 80], [20, 40, 60, _], [20, 40, 0, 80]],
         [[30, 30, 90, 90], [30, 30, 90, _], [30, 30, 0, 90]])
fes_v = ([40.25, 40.75], [10, 10.5, 11, 11.5],
         [[10, 10, 30, 30], [50, 50, 30, 30]], [[300] * 4, [300] * 4])
ham_u = ([-20, -19.875, -19.75], [10, 10.125, 10.25, 10.375],
         [[12, 14, 16, 18], [12, 14, 0, 18], [12, 14, 16, 18]],
         [[200, 200, 260, 260], [200, 200, 0, 260], [200, 200, 260, 260]])
ham_v = (ham_u[0], ham_u[1], [[5, 5, 5, 5], [5, 5, 0, 5], [5, 5, 5, 5]],
         [[350, 350, 10, 10], [350, 350, 0, 10], [350, 350, 10, 10]])

for name, field, points in (
        ("FES2014 east", fes_u, [(40.25, 10.5), (40, 11), (40.75, 11), (40.25, 11.5)]),
        ("FES2014 north", fes_v, [(40.25, 10.5), (40.5, 10.75)]),
        ("HAMTIDE11a east", ham_u, [(-19.9375, 10.0625), (-19.9375, 10.1875), (-20, 10.3125)]),
        ("HAMTIDE11a north", ham_v, [(-19.9375, 10.0625), (-19.9375, 10.1875), (-20, 10.1875)])):
    for lat, lon in points:
        print(name, lat, lon, at(lat, lon, *field))
