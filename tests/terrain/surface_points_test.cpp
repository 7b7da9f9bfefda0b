#include "terrain/surface_state.h"

#include <gtest/gtest.h>
