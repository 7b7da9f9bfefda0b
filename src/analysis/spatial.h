#pragma once
// clsSpatial: the spatial predicates between features with a tolerance and a raster pre-filter, on
// which Find by Location, snapping, dividing and the network and surface builders are built.
#include "analysis/spatial_feature_tests.h"
#include "analysis/spatial_mask.h"
#include "analysis/spatial_primitives.h"
#include "analysis/spatial_relations.h"
#include "analysis/spatial_vertex_search.h"
