#pragma once
// Slot 0 of every layer's feature array is the image frame: in an image layer it holds the image's
// footprint, the closed rectangle (Xmin, Ymax), (Xmax, Ymax), (Xmax, Ymin), (Xmin, Ymin),
// (Xmin, Ymax), which the image module rebuilds from the image's placement.
namespace model {

// Makes slot 0 of the layer's features the frame: shape type 99, one part of five vertices (all at
// 0, 0 until the image module places it), part flag 0. The feature array gets slot 0 if it is empty.
void NewImageFootprint(long layer);

} // namespace model
