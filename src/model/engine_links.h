#pragma once
// The shapefile and dBASE operations that the layer lifecycle calls.
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/shape_layer_files.h"
