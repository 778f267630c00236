"""Tide-atlas harmonic constants and tide prediction at points: numpy arrays in and out (xarray
objects and dask arrays too).

    import quelm_tide as qt
    with qt.Atlas("data/iberia-sample.nc") as atlas:
        amplitude_m, phase_deg = atlas.constants(lat_deg, lon_deg)
        height_m = atlas.predict(lat_deg, lon_deg, times)
"""
from .atlas import EXTRACTION_WAVES, Atlas, AtlasError, AtlasWarning

__all__ = ["Atlas", "AtlasError", "AtlasWarning", "EXTRACTION_WAVES"]
