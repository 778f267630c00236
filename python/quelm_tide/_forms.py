"""The forms points and times come in: numpy (or what numpy takes), xarray objects, dask arrays.

The work is written once over numpy arrays. Given xarray objects, it runs through
xarray.apply_ufunc and the results are labelled; given dask arrays (or xarray objects backed by
them), the results are lazy and each chunk is computed wherever dask computes it. Neither package
is imported here: an input can be of their types only when the caller has imported them.
"""
import sys

import numpy as np


def _xarray_among(*values):
    xr = sys.modules.get("xarray")
    if xr is not None and any(isinstance(v, (xr.DataArray, xr.Variable)) for v in values):
        return xr
    return None


def _dask_among(*values):
    da = sys.modules.get("dask.array")
    if da is not None and any(isinstance(v, da.Array) for v in values):
        return da
    return None


def _data_array(xr, value):
    return value if isinstance(value, xr.DataArray) else xr.DataArray(value)


def per_point(work, lat_deg, lon_deg, axis, labels, outputs):
    """work(lat, lon) -> (amplitude, phase), each of shape S + (len(labels),); outputs names the
    two as xarray results: ((name, attributes), (name, attributes))."""
    size = len(labels)
    xr = _xarray_among(lat_deg, lon_deg)
    if xr is not None:
        results = xr.apply_ufunc(
            work, _data_array(xr, lat_deg), _data_array(xr, lon_deg),
            output_core_dims=[[axis]] * len(outputs), dask="parallelized",
            output_dtypes=[np.float64] * len(outputs),
            dask_gufunc_kwargs={"output_sizes": {axis: size}})
        return tuple(r.assign_coords({axis: list(labels)}).rename(name).assign_attrs(attrs)
                     for r, (name, attrs) in zip(results, outputs))
    da = _dask_among(lat_deg, lon_deg)
    if da is not None:
        return da.apply_gufunc(work, "(),()->(w),(w)", lat_deg, lon_deg,
                               output_dtypes=(np.float64, np.float64), output_sizes={"w": size})
    return work(lat_deg, lon_deg)


def per_point_and_time(work, lat_deg, lon_deg, times, as_datetime64, output):
    """work(lat, lon, times) -> elevations of shape S + (T,), times flattened to T values;
    output names the xarray result: (name, attributes)."""
    xr = _xarray_among(lat_deg, lon_deg, times)
    if xr is not None:
        if isinstance(times, xr.DataArray):
            if times.ndim != 1:
                raise ValueError("times given as an xarray object must have one dimension")
            axis = times.dims[0]
            if axis not in times.coords:
                times = times.assign_coords({axis: times.values})
        else:
            values = as_datetime64(times).ravel()
            times = xr.DataArray(values, dims="time", coords={"time": values})
            axis = "time"
        result = xr.apply_ufunc(
            work, _data_array(xr, lat_deg), _data_array(xr, lon_deg), times,
            input_core_dims=[[], [], [axis]], output_core_dims=[[axis]], dask="parallelized",
            output_dtypes=[np.float64], dask_gufunc_kwargs={"allow_rechunk": True})
        return result.rename(output[0]).assign_attrs(output[1])
    da = _dask_among(lat_deg, lon_deg, times)
    if da is not None:
        times = times.ravel() if isinstance(times, da.Array) else as_datetime64(times).ravel()
        return da.apply_gufunc(work, "(),(),(t)->(t)", lat_deg, lon_deg, times,
                               output_dtypes=np.float64, allow_rechunk=True)
    return work(lat_deg, lon_deg, times)
