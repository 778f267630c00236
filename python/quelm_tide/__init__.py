"""Tide-atlas harmonic constants and tide prediction at points: numpy arrays in and out.

    import quelm_tide as qt
    atlas = qt.Atlas("data/iberia-sample.nc")
    amplitude_m, phase_deg = atlas.constants(lat_deg, lon_deg)
    height_m = atlas.predict(lat_deg, lon_deg, times)
"""
from .atlas import Atlas, AtlasError, AtlasWarning

__all__ = ["Atlas", "AtlasError", "AtlasWarning"]
