#include "view/mask_layers.h"

namespace view {

void ClearMaskLayers() {}
void InitMaskRecord(long) {}
void DrawMaskFeature(long, long) {}
void LoadMaskRecordStyle(long) {}
void CollapseMaskRectangle(long, long) {}
void ExpandMaskRectangle(long, long) {}
void DrawMaskPicture(long, long, long, long, const std::string&) {}

} // namespace view
