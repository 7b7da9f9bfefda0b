#include "view/feature_drawing.h"

namespace view {

void DrawLayer(long) {}
void DrawFeature(long, long) {}
void DrawVertexMarks(long, long) {}
void DrawFeatureVertices(long, long) {}
void DrawImageLayer(long) {}

} // namespace view
