#pragma once
// The shapefile and dBASE operations that the layer lifecycle calls: the engines' own headers, and
// stand-ins for the shapefile engine while it is not part of the build.
#if __has_include("model/shape_layer_files.h")
#include "model/shape_layer_files.h"
#else
#include "model/pending_shape_files.h"
#endif
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
