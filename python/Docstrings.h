#pragma once
// The module's docstrings, as help() shows them.

namespace kestrane::python {

inline constexpr const char* kModuleDoc =
    R"(Kestrane's transverse Mercator conversions over numpy arrays.

Redfearn's series (the GDA94 Technical Manual's) and Krüger's n-series (the
GDA2020 Technical Manual's) in 80-bit extended precision, or Krüger's in
double precision several points at a time (precision="double"), with the grid
convergence and point scale of every point in the same pass; UTM zones and
zone to zone; MGRS references and their squares; the angle texts of
Kestrane's angle fields.

Inputs are any array-like of real numbers, broadcast against each other as a
numpy ufunc's; float64, float32 and long double arrays are read where they
lie, contiguous or not, and other dtypes are cast to float64 first. Outputs are
new float64 arrays of the broadcast shape (numpy scalars for scalar inputs).
The GIL is released while the points are converted, and large arrays are
split over threads.

Missing values: an element that is no number (None, pandas.NA of a nullable
column such as dtype "Float64" or "Int64", a text that is not a number in an
object array) is an element without an answer. A numpy masked array's masked
elements are not converted: the outputs are masked arrays, masked where an
input is.

Errors: a point without an answer raises ConvertError (a ValueError) naming
the first such element, or with errors="nan" gives NaN in its outputs; a
parameter without meaning raises ParameterError when the projection is built.
Text in a message is shown with every control character written \xHH.

``python3 -m kestrane`` prints the version and what the module offers.
)";

inline constexpr const char* kTransverseMercatorDoc =
    R"(A transverse Mercator projection, built and checked once.

Parameters
----------
preset : str, default "WGS84 South"
    One of the grid presets in ``kestrane.GRID_PRESETS`` (case ignored); the
    keywords below take the place of its values. ``datum`` is another name
    of it (the first versions' keyword); give one of them.
a : float or str, optional
    Semi-major axis in metres. A str is read at extended precision.
invf : float or str, optional
    Inverse flattening 1/f (``float("inf")`` for a sphere).
k0 : float or str, optional
    Central scale factor.
false_easting, false_northing : float or str, optional
    False origin in metres.
central_meridian : float or str, optional
    Central meridian in decimal degrees.
zone : int, optional
    UTM zone 1 to 60 (central meridian 6 * zone - 183). Exactly one of
    ``central_meridian`` and ``zone`` is given.
method : {"redfearn", "kruger"}, default "redfearn"
    Redfearn's series (the Kestrane window's) or Krüger's n-series; case is
    ignored, and "krueger" is taken for "kruger".
precision : {"extended", "double"}, default "extended"
    How ``forward`` and ``reverse`` convert: "extended" by the method in
    80-bit extended precision, each point from its float64 (or long double)
    value; "double" by Krüger's series to n^6 in double precision, whichever
    the method, several points at a time (AVX2 where the processor has it,
    SSE2 otherwise, with the same results): within a few nanometres of the
    exact projection to 35 degrees from the central meridian, some eight
    times as fast. Inputs of another dtype than float64 are cast to float64
    first. It also refuses a longitude 90 degrees or more from the central
    meridian.

Raises
------
ParameterError
    A parameter without meaning (a semi-major axis of 0, an unknown preset,
    zone 61), naming its keyword.

Notes
-----
It pickles (every protocol) as the arguments it was built from, so that a
worker process (Dask's, multiprocessing's) builds the same projection; one
pickled by the first versions loads too.

Examples
--------
>>> tm = kestrane.TransverseMercator("WGS84 South", zone=56)
>>> e, n, gamma, k = tm.forward(-33.6618513917, 151.319080033)
)";

inline constexpr const char* kForwardDoc =
    R"(Latitude and longitude to easting, northing, convergence and scale.

Parameters
----------
lat, lon : array_like
    Geodetic latitude and longitude in decimal degrees (north and east
    positive), broadcast against each other. Each point is converted in
    extended precision from its float64 (or long double) value, or in double
    precision where the projection was built with precision="double". A
    masked array's masked points are not converted.
threads : int, optional
    At most this many threads (no more than the processors the process may
    use); by default every such processor. ``threads=1`` converts on the
    calling thread.
errors : {"raise", "nan"}, default "raise"
    For a point without an answer (not finite, a missing value, a latitude
    beyond 90 degrees): raise ConvertError naming the first such element,
    or give NaN in its four outputs and convert the rest.

Returns
-------
easting, northing : ndarray
    Metres, false origin included.
convergence : ndarray
    Grid convergence in decimal degrees.
scale : ndarray
    Point scale factor.

Masked arrays where an input is one.
)";

inline constexpr const char* kReverseDoc =
    R"(Easting and northing to latitude, longitude, convergence and scale.

Parameters
----------
easting, northing : array_like
    Metres, false origin included, broadcast against each other.
threads : int, optional
    As for ``forward``.
errors : {"raise", "nan"}, default "raise"
    For a point without an answer (not finite, a missing value, a northing
    beyond the pole, a point whose longitude would lie 90 degrees or more
    from the central meridian): raise ConvertError, or give NaN in its
    outputs.

Returns
-------
lat, lon : ndarray
    Decimal degrees, north and east positive.
convergence : ndarray
    Grid convergence in decimal degrees.
scale : ndarray
    Point scale factor.

Masked arrays where an input is one.
)";

inline constexpr const char* kUtmZoneDoc = R"(The UTM zone (1 to 60) of each longitude.

Six-degree zones from 180 degrees west; a longitude on a zone's edge belongs
to the zone east of it, 180 degrees to zone 60.

Parameters
----------
lon : array_like
    Longitude in decimal degrees, -180 to 180.

Returns
-------
ndarray of int64
    A masked array where ``lon`` is one.

Raises
------
ConvertError
    For a longitude outside -180 to 180, not finite or missing, naming the
    first.
)";

inline constexpr const char* kZoneToZoneDoc =
    R"(Grid coordinates about one central meridian to the same points about another.

The way back in the one projection, then the forward in the other, by the
same method and grid preset.

Parameters
----------
easting, northing : array_like
    Metres in the first projection, broadcast against each other.
from_zone, to_zone : int, optional
    UTM zones of the first and second projection, or
from_central_meridian, to_central_meridian : float or str, optional
    their central meridians (one of each pair is given).
preset (or datum), a, invf, k0, false_easting, false_northing, method
    As for ``TransverseMercator``; the same for both projections.
threads, errors
    As for ``TransverseMercator.forward``.

Returns
-------
easting, northing, convergence, scale : ndarray
    In the second projection.
)";

inline constexpr const char* kAngleTextDoc =
    R"(The texts of angles as Kestrane's angle field shows them.

Parameters
----------
values : array_like
    Angles in decimal degrees.
mask : str, default "LatDMS"
    The format: DMS, DM, DEG, SignDMS, SignDM, SignDEG, LatDMS, LongDMS,
    LatDM or LongDM (case ignored).
decimals : int, default 4
    Decimal places of the last component, 0 to 18. ``pods`` is another name
    of it (the angle field's own); give one of them.

Returns
-------
list of str
    ``33°39'42.6650"S`` for -33.6618513917 in LatDMS with 4 places; nested
    lists for an array of more than one dimension, a str for a scalar; None
    where a masked array is masked.

Raises
------
ConvertError
    For a value that is not finite or missing, naming the first.
)";

inline constexpr const char* kReadAngleDoc = R"(Angles read from texts of one angle field format.

Parameters
----------
texts : str or array_like of str
    Texts in the format (``33°39'42.6650"S`` for LatDMS); each read exactly
    as the angle field reads its text, spaces as 0.
mask : str, default "LatDMS"
    The format, as for ``angle_text``.
decimals : int, default 4
    Decimal places the text is read with, 0 to 18. ``pods`` is another name
    of it; give one of them.
errors : {"raise", "nan"}, default "raise"
    For a text that cannot be read (or an element that is no text, such as
    None): raise ConvertError naming the first, or give NaN in its place.

Returns
-------
ndarray of float64
    Decimal degrees, of the shape of ``texts`` (a numpy scalar for one text);
    a masked array where ``texts`` is one.
)";

inline constexpr const char* kMgrsDoc = R"(MGRS references of points, the squares that hold them.

Parameters
----------
lat, lon : array_like
    Latitude and longitude in decimal degrees (WGS 84), broadcast against
    each other.
resolution : int, default 1
    The squares' side in metres: 1, 10, 100, 1000, 10000 or 100000 (the
    100 km square alone). The figures are truncated, never rounded.
spaced : bool, default False
    The spaced form, "55H BT 737 964", in place of "55HBT737964".
threads : int, optional
    At most this many threads (default: every processor the process may use).
errors : {"raise", "nan"}, default "raise"
    For a point without a reference (a latitude beyond 90 degrees, a
    longitude outside -180 to 180, a missing value): raise ConvertError
    naming the first, or give "" in its place.

Returns
-------
ndarray of str
    The references, of the broadcast shape (a numpy str for scalars); a
    masked array where an input is one. UTM's grid zones from 80°S to 84°N
    (with Norway's and Svalbard's), UPS's about the poles ("BCS7772881040").

Raises
------
ParameterError
    A resolution that is not MGRS's.

Examples
--------
>>> kestrane.mgrs(-37.951033417, 144.424867889)
'55HBT7374196489'
>>> kestrane.mgrs(-37.951033417, 144.424867889, 100, spaced=True)
'55H BT 737 964'
)";

inline constexpr const char* kFromMgrsDoc = R"(MGRS references read back as their squares' latitude and longitude.

Parameters
----------
texts : str or array_like of str
    References in either form ("55HBT737964", "55H BT 737 964"), capitals or
    not, the zone with or without its leading zero.
centre : bool, default False
    The square's centre, in place of its south-west corner.
threads : int, optional
    At most this many threads (default: every processor the process may use).
errors : {"raise", "nan"}, default "raise"
    For a text that is no MGRS reference (a zone or band that does not exist,
    square letters not in the zone's set, a square outside its grid zone, an
    odd number of figures; or an element that is no text): raise ConvertError
    naming the first and saying why, or give NaN in its place.

Returns
-------
(lat, lon) : tuple of ndarray of float64
    Decimal degrees (WGS 84), of the shape of ``texts`` (numpy scalars for
    one text); masked arrays where ``texts`` is one.

Examples
--------
>>> lat, lon = kestrane.from_mgrs("55H BT 737 964", centre=True)
)";

}  // namespace kestrane::python
