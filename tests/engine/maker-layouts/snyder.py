"""Points to the grids of the polar tide models by Snyder's formulas (1987, Map Projections: A
Working Manual), for the hand checks beside the fixtures; standard library only, nothing of
PROJ. x and y in km; about the North Pole x = rho sin(lon - lon_0), y = -rho cos(lon - lon_0),
about the South Pole y = +rho cos(lon - lon_0)."""
import math

A_KM, F = 6378.137, 1 / 298.257223563  # WGS84
E = math.sqrt(F * (2 - F))


def stereographic(lat, lon, lat_ts, lon_0, north):
    """Polar stereographic on WGS84, true scale at lat_ts (21-33, 21-34, 15-9, 14-15)."""
    s = 1 if north else -1
    phi, phi_c = math.radians(s * lat), math.radians(s * lat_ts)

    def t(p):
        return math.tan(math.pi / 4 - p / 2) / (
            (1 - E * math.sin(p)) / (1 + E * math.sin(p))) ** (E / 2)

    m_c = math.cos(phi_c) / math.sqrt(1 - E * E * math.sin(phi_c) ** 2)
    rho = A_KM * m_c * t(phi) / t(phi_c)
    d = math.radians(lon - lon_0)
    return rho * math.sin(d), -s * rho * math.cos(d)


def equidistant(lat, lon, lon_0):
    """Azimuthal equidistant about the North Pole on AOTIM-5's sphere, 111.7 km per degree
    from the pole (25-2; TMD 2.5 xy_ll.m)."""
    rho = 111.7 * (90 - lat)
    d = math.radians(lon - lon_0)
    return rho * math.sin(d), -rho * math.cos(d)
