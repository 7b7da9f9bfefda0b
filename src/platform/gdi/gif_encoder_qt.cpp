/*
 * Turns an image into GIF bytes in memory. The pixels are reduced to a palette of at most 256
 * colours, the palette is padded to a size giflib accepts, and the rows are fed to giflib one by
 * one. giflib hands its output to a callback that appends to a local vector, which reaches the
 * caller only if every step succeeded.
 */
#include "platform/gdi/gif_encoder_qt.h"

#include <gif_lib.h>

namespace platform {

namespace {

// UserData is the vector given to EGifOpen. Returning the full length tells giflib that everything
// was written.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

bool encodeGif(const QImage& image, std::vector<std::uint8_t>& bytes) {
    // GIF stores width and height in 16 bits.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) return false;
    QImage indexed = image.convertToFormat(QImage::Format_RGB32)
                         .convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256) return false;
    // giflib wants a power-of-two colour map of at least two entries.
    int mapSize = 2;
    // For example, 5 colours give a map of 8 and 200 give 256; the unused entries stay black.
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(mapSize));
    for (int i = 0; i < table.size(); ++i)
        colours[static_cast<std::size_t>(i)] =
            GifColorType{static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                         static_cast<GifByteType>(qBlue(table[i]))};
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (!map) return false;
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    bool ok = gif != nullptr;
    ok = ok && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        // Scan lines may be padded, so just width bytes are taken, into a buffer giflib may
        // modify.
        std::copy(row, row + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // Closing also writes the end of the stream through appendBytes, so it must come before out is
    // moved. It runs after a failed step too, to release gif.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (ok) bytes = std::move(out);
    return ok;
}

} // namespace platform
