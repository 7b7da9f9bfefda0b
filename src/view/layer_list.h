#pragma once
// The layer list's items: item k stands for layer k of LayerTable (item 1 is the layer drawn on top)
// with the layer's name as text, its path as tag, its visible flag as check box, a 16 x 16 legend
// icon drawn from the class-0 symbology, and two mark columns holding "*" while the shapes (column
// 1) or the table (column 2) have unsaved changes. A modified layer's text is red, a layer that did
// not load is grey (the palette's disabled-text colour).
//
// The controls are the main window's; it hands them over with SetLayerListControls while it exists.
// Without controls every operation does nothing.
namespace platform {
class ListView;
class PictureBox;
} // namespace platform

namespace view {

// LayerList, and the picture box pic16 the icons are drawn on (16 x 16 pixels).
void SetLayerListControls(platform::ListView* list, platform::PictureBox* pic16);
platform::ListView* LayerListControl();

// Redraws every item's icon and sets every item's text, tag, check, colour and marks from its layer.
void DrawLayerLegendIcons();
// The same for item k alone.
void DrawLayerLegendIcon(long k);
// Appends the item of layer k and draws it.
void AddLayerListItem(long k);
// After layer i was removed: items i..count-1 take text, tag and check of the next item, the last
// item goes, and the icons are redrawn while layers remain.
void RefreshLayerListAfterRemove(long i);
// Moves item `from` to position `to`; the items between shift one place toward `from`.
void MoveLayerListItem(long from, long to);
// One item per layer 1..LayerCount; with layers, item 1 is selected and becomes the active layer.
void RebuildLayerList();
// The colour and marks of item k from the layer's modified flags (only while drawing for the screen).
void MarkLayerModified(long k);
// Number of selected items, and of selected items whose layer is an image layer.
long GetSelectedLayerCount();
long GetSelectedImageLayerCount();

} // namespace view
