#pragma once
// Loading any image file into a picture, and saving a picture as GIF, JPEG, PNG or TIFF with encoder
// parameters (quality, compression, colour depth) chosen by the file's extension. Windows bitmaps go
// through LoadPicture and SavePicture instead.
#include "platform/gdi/gdiplus.h"
#include "view/picture.h"

#include <cstdint>
#include <string>

namespace view {

inline bool GdipStarted = false;
inline std::uintptr_t GdipToken = 0;
// Outcome of the last load or save through the codecs: 0 success, 1 failure.
inline int GdipSaveFailed = 0;

// Stops the codecs and resets the module state.
void ClearImageCodecs();

void GdipStart();
void GdipStop();
// Replaces picture with the image of the file; on failure leaves it unchanged and sets GdipSaveFailed.
void LoadPictureGdip(Picture& picture, const std::string& path);
// Writes the picture's bitmap with the encoder of the path's lower-case extension: "gif", "jpg"
// (quality), "png", "tif" (compression and colour depth); any other extension fails. The new file is
// written beside the old one and renamed into place.
void SavePictureGdip(const Picture& picture, const std::string& path, std::int32_t quality,
                     std::int32_t colourDepth, std::int32_t compression);
// 1-based position of the encoder whose MIME type equals mimeType (any letter case) and its class
// identifier; -1 when there is none.
long GetEncoderClsid(const std::string& mimeType, platform::Guid& clsid);

// The platform's own picture loader and saver (Windows bitmaps; the loader reads any image). The
// loader returns an empty picture on failure, the saver false.
Picture LoadPicture(const std::string& path);
bool SavePicture(const Picture& picture, const std::string& path);

} // namespace view
