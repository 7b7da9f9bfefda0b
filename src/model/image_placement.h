#pragma once
// Where a raster image layer lies on the map. An image layer is a layer of shape type 99 whose
// record carries a picture (loaded and drawn by the view, behind the ImagePictures role) and its
// placement, with a footprint (feature slot 0, the image rectangle) that gives the layer its
// extent, a type-99 shapefile beside the image and a table of control points. The placement comes
// from a world file beside the image, else from the GeoTIFF tags of a TIFF, else from control
// points; without any of them the image lies at the origin with its size in HIMETRIC units
// (hundredths of a millimetre at the screen's resolution).
//
// The placement in use is the layer's .shp header box (Xmin, Ymin, Xmax, Ymax); the placement read
// when the image was loaded is kept in the image state's Stored* edges.
#include <array>
#include <string>

namespace model {

// One control point: (SrcX, SrcY) in the image's unplaced coordinates belongs at (DisX, DisY).
struct ControlPoint {
    double SrcX = 0;
    double SrcY = 0;
    double DisX = 0;
    double DisY = 0;
};

// Result of the last image load or save: 0 succeeded, non-zero failed (1, or the failing shape or
// table result code).
inline int ImageIOOk = 0;
// Why the last image open failed when the picture itself was read (its control-point files could not
// be made or belong to another data set); "" otherwise.
inline std::string ImageOpenFailure;
// The control points ReadControlPoints found (at most two are used).
inline std::array<ControlPoint, 2> ControlPoints{};
inline int ControlPointCount = 0;

// Resets the module state (tests call it in SetUp).
void ClearImagePlacement();

// Loads the layer's picture (through the ImagePictures role), then its placement and its footprint
// files into the layer slot; ImageIOOk.
void LoadImagePicture(long layer, const std::string& path);

// The world file of the layer's current placement beside path; HasWorldFile. False when it could
// not be written.
bool SaveImageWorldFile(long layer, const std::string& path);
// The world file beside path with the layer's pixel size, into the stored placement and HasWorldFile.
void ReadImageWorldFile(long layer, const std::string& path);
// The stored placement from the GeoTIFF tags just read (the tie point taken as the top-left corner).
void SetImageFromGeoTiff(long layer);

void ResetImagePlacement(long layer);
// Moves the unplaced image so that its point (sx, sy) lies at (dx, dy).
void PlaceImageByOffset(long layer, double sx, double sy, double dx, double dy);
// Scales the placement about (x1, y1) so that (x2, y2) goes to (x3, y3), X and Y separately.
void ScaleImageExtent(long layer, double x1, double y1, double x2, double y2, double x3, double y3);
// Rebuilds the footprint ring in slot 0 from the placement and recomputes its box.
void UpdateImageFootprint(long layer);
// Opens the footprint shapefile and the control-point table of the image path, creating them when
// the image has none; another data set's files of that name are never touched (LoadState stays 0).
void OpenImageShapeLayer(long layer, const std::string& path);
// True when the .shp, .shx and .dbf beside the image path are the image's own footprint set (a
// type-99 shapefile with the control-point table), or when there are none: the files that
// OpenImageShapeLayer would open or create, and that may be replaced with the image.
bool IsImageFootprintSet(const std::string& path);
void ReadControlPoints(long layer);
void RectifyImageLayer(long layer);
void UnRectifyImageLayer(long layer);
// Moves vertex `vertex` of part `part` of feature `feature` of an image layer to (x, y) for the axes
// of axisFlags (1 X, 2 Y), clears Rectified (with the rectify menu checks) and rebuilds the
// feature's box and the layer extent.
void MoveImageCorner(long layer, long feature, long part, long vertex, double x, double y, int axisFlags);

} // namespace model
