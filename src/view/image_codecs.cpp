/*
 * Moves images between files and pictures through GDI+. A save turns the bitmap into a GDI+ image,
 * finds the encoder by MIME type, encodes into memory and then writes the bytes to the file.
 * LoadPictureGdip and SavePictureGdip report through the shared GdipSaveFailed, which they clear
 * on entry, while LoadPicture and SavePicture report through their return value. GdipStart must
 * have succeeded before GDI+ calls can work, and GdipStop ends that session.
 */
#include "view/image_codecs.h"

#include "model/binary_io.h"
#include "model/path_services.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace view {

using namespace platform;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    model::BinaryWriter writer;
    if (!writer.open(path)) return false;
    writer.write(bytes.data(), bytes.size());
    // Write errors are collected by the writer and tested once here; a failed write is abandoned,
    // so the commit that would put the file in place is not reached.
    if (writer.failed()) {
        writer.abandon();
        return false;
    }
    return writer.commit();
}

// Encodes the bitmap with the encoder of mimeType and writes it; false on any failure.
bool saveWithEncoder(HBITMAP bitmap, const std::string& path, const std::string& mimeType,
                     const EncoderParameters* parameters) {
    GpImage* image = nullptr;
    if (GdipCreateBitmapFromHBITMAP(bitmap, 0, image) != Ok) return false;
    Guid clsid;
    bool ok = GetEncoderClsid(mimeType, clsid) > 0;
    std::vector<std::uint8_t> bytes;
    // Encoding goes to memory, so the target path is not touched unless an encoder was found and
    // the encoding succeeded. The image is disposed of on both outcomes.
    ok = ok && GdipSaveImageToStream(image, bytes, clsid, parameters) == Ok;
    GdipDisposeImage(image);
    return ok && writeFile(path, bytes);
}

} // namespace

void ClearImageCodecs() {
    GdipStop();
    GdipSaveFailed = 0;
}

void GdipStart() {
    GdipStarted = GdiplusStartup(GdipToken) == Ok;
}

void GdipStop() {
    // The flag makes a second call, or a call after a failed start, do nothing, so the token is
    // shut down once.
    if (!GdipStarted) return;
    GdiplusShutdown(GdipToken);
    GdipStarted = false;
    GdipToken = 0;
}

void LoadPictureGdip(Picture& picture, const std::string& path) {
    GdipSaveFailed = 0;
    GpImage* image = nullptr;
    if (GdipLoadImageFromFile(path, image) != Ok) {
        GdipSaveFailed = 1;
        return;
    }
    HBITMAP bitmap = 0;
    GpStatus status = GdipCreateHBITMAPFromBitmap(image, bitmap, 0);
    // The bitmap is a separate object from the GDI+ image, so the image can go at once. If either
    // step fails, the bitmap has no owner yet and is deleted here; picture is replaced only after
    // both succeed.
    if (GdipDisposeImage(image) != Ok || status != Ok) {
        if (bitmap) DeleteObject(bitmap);
        GdipSaveFailed = 1;
        return;
    }
    picture.reset(bitmap);
}

long GetEncoderClsid(const std::string& mimeType, Guid& clsid) {
    std::uint32_t count = 0, size = 0;
    GdipGetImageEncodersSize(count, size);
    // A size of 0 means that no encoder list can be fetched. On a return of -1 clsid keeps what it
    // held, so callers test for a result above 0 before using it.
    if (size == 0) return -1;
    std::vector<ImageCodecInfo> encoders;
    if (GdipGetImageEncoders(count, size, encoders) != Ok) return -1;
    const std::string wanted = lower(mimeType);
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        if (lower(encoders[i].MimeType) == wanted) {
            clsid = encoders[i].Clsid;
            return static_cast<long>(i) + 1;
        }
    }
    return -1;
}

void SavePictureGdip(const Picture& picture, const std::string& path, std::int32_t quality,
                     std::int32_t colourDepth, std::int32_t compression) {
    GdipSaveFailed = 0;
    const std::string ext = model::GetFileExt(path);
    Guid qualityId, compressionId, depthId;
    CLSIDFromString(EncoderQualityText, qualityId);
    CLSIDFromString(EncoderCompressionText, compressionId);
    CLSIDFromString(EncoderColorDepthText, depthId);
    // The entries added below hold the addresses of this function's own arguments, so the
    // parameters must not outlive the call. The save finishes before the return, which keeps them
    // valid.
    EncoderParameters parameters;
    std::string mime;
    if (ext == "gif") {
        mime = "image/gif";
    } else if (ext == "jpg") {
        mime = "image/jpeg";
        parameters.Parameter.push_back({qualityId, 1, EncoderParameterValueTypeLong, &quality});
    } else if (ext == "png") {
        mime = "image/png";
    } else if (ext == "tif") {
        mime = "image/tiff";
        parameters.Parameter.push_back({compressionId, 1, EncoderParameterValueTypeLong, &compression});
        parameters.Parameter.push_back({depthId, 1, EncoderParameterValueTypeLong, &colourDepth});
    } else {
        GdipSaveFailed = 1;
        return;
    }
    // Formats without settings of their own, here gif and png, pass a null pointer instead of an
    // empty parameter list.
    if (!saveWithEncoder(picture.Handle(), path, mime, parameters.Parameter.empty() ? nullptr : &parameters))
        GdipSaveFailed = 1;
}

Picture LoadPicture(const std::string& path) {
    GpImage* image = nullptr;
    if (GdipLoadImageFromFile(path, image) != Ok) return Picture();
    HBITMAP bitmap = 0;
    // If the conversion fails, the handle stays 0 and the returned picture is empty, which callers
    // detect through Handle().
    GdipCreateHBITMAPFromBitmap(image, bitmap, 0);
    GdipDisposeImage(image);
    return Picture(bitmap);
}

bool SavePicture(const Picture& picture, const std::string& path) {
    return saveWithEncoder(picture.Handle(), path, "image/bmp", nullptr);
}

} // namespace view
