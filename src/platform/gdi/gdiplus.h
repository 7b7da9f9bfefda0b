#pragma once
// The GDI+ image codecs the system uses, over QImageReader/QImageWriter and giflib: loading any image
// file into a bitmap, and encoding a bitmap as BMP, JPEG, GIF, TIFF or PNG with the published encoder
// parameters (quality, compression, colour depth). Statuses are GDI+'s (0 = Ok). Encoding goes to
// memory; the caller writes the file through the one binary writer (new file beside the old, renamed
// into place), so a failed save never touches the old file.
#include "platform/gdi/gdi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0, data3 = 0;
    std::uint8_t data4[8] = {};
    friend bool operator==(const Guid&, const Guid&) = default;
};
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required, hex in any case).
bool CLSIDFromString(std::string_view text, Guid& out);

using GpStatus = int;
inline constexpr GpStatus Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6,
                          Win32Error = 7, FileNotFound = 10, UnknownImageFormat = 13;

struct ImageCodecInfo {
    Guid Clsid;
    std::string CodecName;
    std::string FilenameExtension;
    std::string MimeType;
};

inline constexpr std::uint32_t EncoderParameterValueTypeLong = 4;
struct EncoderParameter {
    platform::Guid Guid;
    std::uint32_t NumberOfValues = 0;
    std::uint32_t Type = 0;
    const void* Value = nullptr; // NumberOfValues values of Type
};
struct EncoderParameters {
    std::vector<EncoderParameter> Parameter; // Count = Parameter.size()
};

inline constexpr std::string_view EncoderQualityText = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
inline constexpr std::string_view EncoderCompressionText = "{E09D739D-CCD4-44EE-8EBA-3FBF8BE4FC58}";
inline constexpr std::string_view EncoderColorDepthText = "{66087055-AD66-4C7C-9A18-38A2310B8337}";
inline constexpr std::int32_t EncoderValueCompressionLZW = 2, EncoderValueCompressionNone = 6;

struct GpImage; // an image held by the codec layer

GpStatus GdiplusStartup(std::uintptr_t& token);
void GdiplusShutdown(std::uintptr_t token);

GpStatus GdipLoadImageFromFile(const std::string& path, GpImage*& image);
// A new bitmap of the image, transparent parts laid over background.
GpStatus GdipCreateHBITMAPFromBitmap(GpImage* image, HBITMAP& bitmap, COLORREF background);
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, std::int32_t palette, GpImage*& image);
GpStatus GdipDisposeImage(GpImage* image);
// The encoders in GDI+'s order: BMP, JPEG, GIF, TIFF, PNG.
GpStatus GdipGetImageEncodersSize(std::uint32_t& count, std::uint32_t& size);
GpStatus GdipGetImageEncoders(std::uint32_t count, std::uint32_t size, std::vector<ImageCodecInfo>& encoders);
// Encodes the image with the encoder clsid and its parameters into bytes.
GpStatus GdipSaveImageToStream(GpImage* image, std::vector<std::uint8_t>& bytes, const Guid& clsid,
                               const EncoderParameters* parameters);

} // namespace platform
