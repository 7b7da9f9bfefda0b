#pragma once
// The drawing pass that produces every picture of the map (screen, image file, printer page), the
// redraw and zoom operations around it, the switch between output targets at one scale and centre,
// and the two searches of the Edit menu's hit lists.
//
// Order of a pass: clear the picture, compute the window for the view action, the Google Earth
// backdrop (screen only), the image layers, then every layer from the last to the first (layer 1
// ends on top), the edit target's vertex marks, and on the screen the finished picture onto the
// canvas in one step.
#include "platform/gdi/gdi.h"

#include <functional>

namespace view {

// The main window's two pictures as the pass needs them: DrawPicture, the picture drawn into for the
// screen and the printer, and the canvas EditPic that shows it. The base class does nothing; the
// main window installs its own, tests a recorder.
class MapPictures {
public:
    virtual ~MapPictures() = default;
    // DrawPicture.Cls with the scale mode in pixels.
    virtual void ClearDrawPicture() {}
    // EditPic.Picture = DrawPicture.Image.
    virtual void ShowDrawPicture() {}
    // DrawPicture's Width and Height in pixels.
    virtual void SetDrawPictureSize(long width, long height) { (void)width, (void)height; }
    virtual long EditPicWidth() { return 0; }
    virtual long EditPicHeight() { return 0; }
    // The printer page in twips.
    virtual double PrinterWidthTwips() { return 0; }
    virtual double PrinterHeightTwips() { return 0; }
    // Lets go of DrawPicture's and EditPic's images and of any bitmap or device context bound to them
    // (ClearPicturesAndDrawingObjects); the next SetDrawPictureSize makes them anew.
    virtual void ReleasePictures() {}
    // The canvas's own surface for the temporary graphics drawn over the map (rubber bands, the
    // GPS box, a dragged feature): EditPic.AutoRedraw, EditPic.Cls and EditPic.hDC. With AutoRedraw
    // off, Cls and drawing reach only the overlay above the persistent map.
    virtual void SetEditPicAutoRedraw(bool on) { (void)on; }
    virtual void EditPicCls() {}
    virtual platform::HDC EditPicHdc() { return 0; }
    // DrawPicture.hDC: the picture the map is drawn into for the screen and the printer.
    virtual platform::HDC DrawPicHdc() { return 0; }
};

MapPictures& mapPictures();
// Installs the pictures (nullptr: the do-nothing ones); returns the previous. Not owned.
MapPictures* setMapPictures(MapPictures* pictures);

// The Google Earth backdrop of a screen pass while the map follows Google Earth. The backdrop module
// installs it; the fallback draws nothing.
class MapBackdrop {
public:
    virtual ~MapBackdrop() = default;
    virtual void DrawGoogleEarthBackdrop() {}
};

MapBackdrop& mapBackdrop();
// Installs the backdrop (nullptr: the do-nothing one); returns the previous. Not owned.
MapBackdrop* setMapBackdrop(MapBackdrop* backdrop);

// The screen's window while the map is drawn for an image or the printer: restored exactly when
// the output goes back to the screen.
struct SavedMapWindowRecord {
    bool Saved = false;
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
    double UnitsPerPixel = 0;
    double MapScale = 0;
    double VisXMin = 0, VisXMax = 0, VisYMax = 0, VisYMin = 0;
    long PixelsWide = 0, PixelsHigh = 0;
};
inline SavedMapWindowRecord SavedMapWindow;

// Installs this pass as the map state's redraws (setMapRedraw) and forgets a
// saved screen window (start-up; tests call it after ClearMapViewState).
void InstallDrawingPass();

// ---- Passes ----
// All take the view action, the output target, the view record's units per pixel, the picture size,
// the target extent (receiving the window) and the mouse rectangle in pixels.
void RenderMap(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
               double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin, double x1,
               double y1, double x2, double y2);
// Box selection: every feature of every visible loaded layer hit-tested (and toggled in select mode).
void RenderMapPickAll(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin,
                      double x1, double y1, double x2, double y2);
// Click picking: the first layer from 1 upwards with a hit; the hit becomes EditTarget.
void RenderMapPickTop(int action, int target, double& unitsPerPixel, long pixelsWide, long pixelsHigh,
                      double& targetXMin, double& targetYMax, double& targetXMax, double& targetYMin,
                      double x1, double y1, double x2, double y2);

// ---- Redraws of the view record ----
// The record's own action and mouse rectangle; zoom history pushed.
void ApplyViewAction();
// Window unchanged, no history (RedrawMap() of map_view_state.h calls it through its hook).
void RedrawMapPass();
// Fit TargetExtent without history (RedrawToWindowNoHistory() calls it through its hook).
void RedrawToWindowNoHistoryPass();
// Fit TargetExtent; zoom history pushed.
void RedrawToWindow();
// Every visible layer with a 25 per cent margin; zoom history pushed.
void ZoomFullExtent();

// Clears the drawing picture and shows it, when the last pass drew on the screen.
void ClearMapImage();
// 1 screen, 2 image of width x height pixels, 3 printer page; scale 1 : scale about the current
// centre. A switch to the current target is ignored.
void SetOutputTarget(int target, double scale, double width, double height);

// ---- Target extents ----
// stage 0: TargetExtent = the layer's extent, stage becomes 1; stage 1: widened by it; stage 2: the
// one-eighth margin. Does not redraw.
void ZoomToLayer(long layer, int& stage);
// Widens TargetExtent by the boxes of the layer's selected features (the first found sets it).
void ComputeSelectionExtent(long layer, bool& found);
void ZoomToSelection(long layer, bool& found);
// Zoom To Selected: the selection of every visible loaded layer plus the margin (the menu redraws).
void ZoomToSelectedCmd();

// ---- Edit menu hit lists ----
// Another line of EditMenuTarget's layer ends at the clicked point (entry 0 of the first list gets it).
bool FindEditListEntry();
// The two picked vertices form an edge that another part or polygon shares (entry 0 of each list).
bool MatchEditRecord();

} // namespace view
