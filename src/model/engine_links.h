#pragma once
// The shapefile and dBASE operations that the layer lifecycle calls: the engines' own headers when
// they are part of the build, else the stand-ins that keep the lifecycle building until they are.
#if __has_include("model/shape_layer_files.h")
#include "model/shape_layer_files.h"
#else
#include "model/pending_shape_files.h"
#endif
#if __has_include("model/dbf_file.h")
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#else
#include "model/pending_dbf_files.h"
#endif
