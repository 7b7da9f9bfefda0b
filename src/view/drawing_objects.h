#pragma once
// One clear-all for the module state that holds pictures or drawing objects: the pictures of the
// layer records, the main window's map pictures, the drawing layer's pen, brush, fonts and style
// cache, and the canvas with its picture. The main window calls it when it closes a project and at
// shut-down, after the layers are closed; tests call it in their tear-down. Nothing depends on it
// for a clean exit (the device layer outlives every holder), but a picture let go here is let go
// at a known moment, not during static destruction.
namespace view {

// A layer still open loses its picture (it draws its frame only until the picture is loaded anew).
void ClearPicturesAndDrawingObjects();

} // namespace view
