"""Peer of bench_shapefile's first open: GDAL's Python bindings read every feature of a shapefile,
its geometry and every attribute, as a program that loads a layer would.

  python3 bench/shapefile_read_peer.py LAYER.shp     prints the milliseconds of opening the file and
                                                     reading it through, the milliseconds of CPU
                                                     time it took, then the features and the parts
                                                     (rings or lines) read
Like our reader, GDAL is told not to nest the rings of a polygon (its default lookup of inner rings
among outer ones takes minutes on features of 100,000 rings).
"""
import sys
import time

from osgeo import gdal, ogr

gdal.UseExceptions()
gdal.PushErrorHandler("CPLQuietErrorHandler")  # a warning per multi-ring feature
gdal.SetConfigOption("OGR_ORGANIZE_POLYGONS", "SKIP")

start = time.perf_counter()
cpu = time.process_time()
source = ogr.Open(sys.argv[1])
layer = source.GetLayer(0)
fields = layer.GetLayerDefn().GetFieldCount()
features = parts = 0
for feature in layer:
    geometry = feature.GetGeometryRef()
    for i in range(fields):
        feature.GetField(i)
    features += 1
    if geometry is not None:
        parts += max(geometry.GetGeometryCount(), 1)
seconds = time.perf_counter() - start
cpuSeconds = time.process_time() - cpu
print(seconds * 1000, cpuSeconds * 1000, features, parts)
