// GDI+ codec stand-in over QImageReader/QImageWriter (and giflib for GIF).
#include "platform/gdi/gdiplus.h"

#include "platform/gdi/gdi_qt.h"
#include "platform/gdi/gif_encoder_qt.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cctype>

namespace platform {

// Owns its pixels outright. GdipLoadImageFromFile and GdipCreateBitmapFromHBITMAP allocate it with
// new, and the caller gives it back through GdipDisposeImage.
struct GpImage {
    QImage image;
};

namespace {

// The qtFormat text does two jobs: it names the format for QImageWriter, and GdipSaveImageToStream
// compares it to decide which parameters and pixel format apply. Changing one of these strings
// means changing those comparisons too.
struct Encoder {
    const char* clsid;
    const char* name;
    const char* extensions;
    const char* mime;
    const char* qtFormat;
};
// GDI+'s built-in encoders, in its order, with their published class identifiers.
constexpr Encoder kEncoders[] = {
    {"{557CF400-1A04-11D3-9A73-0000F81EF32E}", "Built-in BMP Codec", "*.BMP;*.DIB;*.RLE", "image/bmp", "bmp"},
    {"{557CF401-1A04-11D3-9A73-0000F81EF32E}", "Built-in JPEG Codec", "*.JPG;*.JPEG;*.JPE;*.JFIF",
     "image/jpeg", "jpeg"},
    {"{557CF402-1A04-11D3-9A73-0000F81EF32E}", "Built-in GIF Codec", "*.GIF", "image/gif", "gif"},
    {"{557CF405-1A04-11D3-9A73-0000F81EF32E}", "Built-in TIFF Codec", "*.TIF;*.TIFF", "image/tiff", "tiff"},
    {"{557CF406-1A04-11D3-9A73-0000F81EF32E}", "Built-in PNG Codec", "*.PNG", "image/png", "png"},
};
// Used only for the size arithmetic of the two encoder queries: 5 encoders * 76 = 380 bytes. The
// descriptions themselves come back in a vector, not in a block of that size.
constexpr std::uint32_t kCodecInfoSize = 76; // bytes per encoder description in GDI+

// Gives 0 to 15, or -1 for a character that is no hex digit. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Compares parsed values, so the case of the hex digits in text makes no difference. Text that
// does not parse matches nothing.
bool guidIs(const Guid& g, std::string_view text) {
    Guid other;
    return CLSIDFromString(text, other) && other == g;
}

// The single Long value of a parameter; false when it has another form.
bool longValue(const EncoderParameter& p, std::int32_t& value) {
    if (p.Type != EncoderParameterValueTypeLong || p.NumberOfValues != 1 || !p.Value) return false;
    value = *static_cast<const std::int32_t*>(p.Value);
    return true;
}

} // namespace

// out is written only after the whole text has been accepted, so a failed parse leaves it as it
// was.
bool CLSIDFromString(std::string_view text, Guid& out) {
    // {8-4-4-4-12}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    std::uint8_t bytes[16];
    int n = 0;
    // Index 0 and 37 are the braces, already checked. Each group between dashes has an even number
    // of digits, so a pair read at i and i + 1 never straddles a dash, and the last pair sits at
    // 35 and 36.
    for (std::size_t i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (n != 16) return false;
    // The digits are taken as written, most significant first, whatever the machine's byte order:
    // "557CF400" becomes 0x557CF400.
    out.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                (std::uint32_t{bytes[2]} << 8) | bytes[3];
    out.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    out.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    // The last two groups, 4 and 12 digits, are kept as plain bytes in text order.
    for (int i = 0; i < 8; ++i)
        out.data4[i] = bytes[8 + i];
    return true;
}

// No library state is set up here; the token is just a non-zero constant, which GdiplusShutdown
// ignores.
GpStatus GdiplusStartup(std::uintptr_t& token) {
    token = 1;
    return Ok;
}

void GdiplusShutdown(std::uintptr_t token) {
    (void)token;
}

// image is null on every failure; on Ok the caller owns it.
GpStatus GdipLoadImageFromFile(const std::string& path, GpImage*& image) {
    image = nullptr;
    QString name = QString::fromStdString(path);
    if (!QFileInfo(name).isFile()) return FileNotFound;
    // The reader's allocation limit guards against images whose header claims a huge size.
    QImageReader reader(name);
    // The format is detected from the file's bytes, so a picture with the wrong extension still
    // loads.
    reader.setDecideFormatFromContent(true);
    QImage loaded = reader.read();
    if (loaded.isNull()) return UnknownImageFormat;
    image = new GpImage{std::move(loaded)};
    return Ok;
}

GpStatus GdipCreateHBITMAPFromBitmap(GpImage* image, HBITMAP& bitmap, COLORREF background) {
    bitmap = 0;
    if (!image || image->image.isNull()) return InvalidParameter;
    QImage out(image->image.size(), QImage::Format_RGB32);
    if (out.isNull()) return OutOfMemory;
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is pure red, which
    // a QRgb would read as blue.
    out.fill(QColor(background & 255, (background >> 8) & 255, (background >> 16) & 255));
    {
        // The inner scope destroys the painter, and so finishes the drawing, before out is copied
        // into the bitmap.
        QPainter p(&out);
        p.drawImage(0, 0, image->image);
    }
    bitmap = CreateBitmapFromImage(out);
    return bitmap ? Ok : OutOfMemory;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, std::int32_t palette, GpImage*& image) {
    (void)palette;
    image = nullptr;
    QImage* source = imageOfBitmap(bitmap);
    if (!source || source->isNull()) return InvalidParameter;
    // A deep copy, so later drawing into the bitmap or deleting it does not change the image held
    // here.
    image = new GpImage{source->copy()};
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
    if (!image) return InvalidParameter;
    delete image;
    return Ok;
}

GpStatus GdipGetImageEncodersSize(std::uint32_t& count, std::uint32_t& size) {
    count = static_cast<std::uint32_t>(std::size(kEncoders));
    size = count * kCodecInfoSize;
    return Ok;
}

GpStatus GdipGetImageEncoders(std::uint32_t count, std::uint32_t size,
                              std::vector<ImageCodecInfo>& encoders) {
    // count must be exactly what GdipGetImageEncodersSize reported, while size may be larger than
    // needed. encoders is left alone when the check fails.
    if (count != std::size(kEncoders) || size < count * kCodecInfoSize) return InvalidParameter;
    encoders.clear();
    for (const Encoder& e : kEncoders) {
        ImageCodecInfo info;
        CLSIDFromString(e.clsid, info.Clsid);
        info.CodecName = e.name;
        info.FilenameExtension = e.extensions;
        info.MimeType = e.mime;
        encoders.push_back(std::move(info));
    }
    return Ok;
}

// bytes is replaced only when encoding succeeds; every error return leaves its old content.
GpStatus GdipSaveImageToStream(GpImage* image, std::vector<std::uint8_t>& bytes, const Guid& clsid,
                               const EncoderParameters* parameters) {
    if (!image || image->image.isNull()) return InvalidParameter;
    const Encoder* encoder = nullptr;
    for (const Encoder& e : kEncoders)
        if (guidIs(clsid, e.clsid)) encoder = &e;
    if (!encoder) return InvalidParameter;
    const std::string format = encoder->qtFormat;

    int quality = 75;                                                  // JPEG
    std::int32_t compression = EncoderValueCompressionLZW, depth = 24; // TIFF
    if (parameters) {
        // One parameter that the chosen encoder does not take fails the whole save, so BMP, GIF
        // and PNG accept none at all. If a parameter is repeated, the last one wins.
        for (const EncoderParameter& p : parameters->Parameter) {
            std::int32_t v = 0;
            if (!longValue(p, v)) return InvalidParameter;
            if (format == "jpeg" && guidIs(p.Guid, EncoderQualityText)) {
                if (v < 0 || v > 100) return InvalidParameter;
                quality = v;
            } else if (format == "tiff" && guidIs(p.Guid, EncoderCompressionText)) {
                if (v != EncoderValueCompressionNone && v != EncoderValueCompressionLZW)
                    return InvalidParameter;
                compression = v;
            } else if (format == "tiff" && guidIs(p.Guid, EncoderColorDepthText)) {
                if (v != 24 && v != 32) return InvalidParameter;
                depth = v;
            } else {
                return InvalidParameter;
            }
        }
    }

    // GIF leaves here because Qt has no writer for it; the code below serves the other four
    // formats.
    if (format == "gif") return encodeGif(image->image, bytes) ? Ok : Win32Error;

    QImage out = image->image;
    // Only a TIFF of depth 32 keeps an alpha channel. RGB32 has none, so a PNG is written opaque.
    if (format == "tiff")
        out = out.convertToFormat(depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    else
        out = out.convertToFormat(QImage::Format_RGB32);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.c_str());
    if (format == "jpeg") writer.setQuality(quality);
    // Qt's TIFF writer has its own numbering, 0 for none and 1 for LZW, so the GDI+ value cannot
    // be passed through.
    if (format == "tiff") writer.setCompression(compression == EncoderValueCompressionNone ? 0 : 1);
    if (!writer.write(out)) return Win32Error;
    bytes.assign(data.begin(), data.end());
    return Ok;
}

} // namespace platform
