/*
 * Decides from the extension, the TIFF tags and the pixel format Qt reports whether rewriting a
 * picture file as 24-bit colour would lose something. The checks run in that order and the first
 * finding becomes the reason in the message; an empty finding means that the file can be written.
 */
#include "view/image_file_depth.h"

#include "model/path_services.h"
#include "model/tiff_reader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace view {

namespace {

// What a picture of this pixel format holds beyond 8-bit colour, or "" for plain colour.
std::string beyondColour(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return {};
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return "a colour table";
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return "grey levels";
    case QImage::Format_Invalid:
        return "a pixel format that cannot be read";
    default:
        break;
    }
    // A one-pixel image lets Qt answer for the formats not listed above: ARGB32 has an alpha
    // channel and gives transparency, while RGBX64 has none but is 64 bits deep and gives 16-bit
    // samples.
    const QImage probe(1, 1, format);
    if (probe.hasAlphaChannel()) return "transparency";
    if (probe.depth() > 32) return "16-bit samples";
    return {};
}

} // namespace

std::string PictureFileRefusesChange(const std::string& path) {
    const std::string ext = model::GetFileExt(path);
    const std::string name = model::GetFileTitle(path);
    if (ext != "bmp" && ext != "gif" && ext != "jpg" && ext != "png" && ext != "tif")
        return "The picture " + name + " has the extension " + ext +
               ", in which a changed picture is not written";
    // A GIF is a colour table of at most 256 entries, whatever its pixels.
    std::string held = ext == "gif" ? "a colour table" : "";
    if (ext == "tif") {
        // The reader leaves its result in the shared TiffInfo and TiffReadFailed, so both are used
        // straight away. Tags are tested before depth, so a 16-bit GeoTIFF is reported for its
        // tags. If the read fails, held stays empty and Qt's check below decides.
        model::ReadTiffInfo(path);
        const model::TiffInfoRecord& t = model::TiffInfo;
        if (model::TiffReadFailed == 0 && (t.HasTiePoint || !t.GeoKeys.empty() || t.PixelScale[0] != 0))
            held = "GeoTIFF tags";
        else if (model::TiffReadFailed == 0 && t.BitsPerSample > 8)
            held = std::to_string(t.BitsPerSample) + "-bit samples";
    }
    if (held.empty()) {
        QImageReader reader(QString::fromStdString(path));
        held = beyondColour(reader.imageFormat());
    }
    if (held.empty()) return {};
    return "The picture " + name + " holds " + held +
           " that a picture written anew as 24-bit colour would lose: it was not saved";
}

} // namespace view
