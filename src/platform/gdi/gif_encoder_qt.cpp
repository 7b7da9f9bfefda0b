#include "platform/gdi/gif_encoder_qt.h"

#include <dlfcn.h>
#include <gif_lib.h>

namespace platform {

namespace {

// giflib is taken from its shared library (libgif.so.7 of the libgif7 package) when the first GIF is
// written, so the program builds and runs without it and a GIF save then fails like any other save.
struct Giflib {
    decltype(&::EGifOpen) open = nullptr;
    decltype(&::EGifPutScreenDesc) putScreenDesc = nullptr;
    decltype(&::EGifPutImageDesc) putImageDesc = nullptr;
    decltype(&::EGifPutLine) putLine = nullptr;
    decltype(&::EGifCloseFile) closeFile = nullptr;
    decltype(&::GifMakeMapObject) makeMapObject = nullptr;
    decltype(&::GifFreeMapObject) freeMapObject = nullptr;
    bool complete() const {
        return open && putScreenDesc && putImageDesc && putLine && closeFile && makeMapObject &&
               freeMapObject;
    }
};

template <class F> void bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

const Giflib& giflib() {
    static const Giflib lib = [] {
        Giflib g;
        void* library = dlopen("libgif.so.7", RTLD_NOW | RTLD_LOCAL);
        if (!library) return g;
        bind(library, "EGifOpen", g.open);
        bind(library, "EGifPutScreenDesc", g.putScreenDesc);
        bind(library, "EGifPutImageDesc", g.putImageDesc);
        bind(library, "EGifPutLine", g.putLine);
        bind(library, "EGifCloseFile", g.closeFile);
        bind(library, "GifMakeMapObject", g.makeMapObject);
        bind(library, "GifFreeMapObject", g.freeMapObject);
        return g;
    }();
    return lib;
}

int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

bool gifEncoderAvailable() {
    return giflib().complete();
}

bool encodeGif(const QImage& image, std::vector<std::uint8_t>& bytes) {
    const Giflib& gl = giflib();
    if (!gl.complete() || image.isNull() || image.width() > 65535 || image.height() > 65535) return false;
    QImage indexed = image.convertToFormat(QImage::Format_RGB32)
                         .convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256) return false;
    // giflib wants a power-of-two colour map of at least two entries.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(mapSize));
    for (int i = 0; i < table.size(); ++i)
        colours[static_cast<std::size_t>(i)] =
            GifColorType{static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                         static_cast<GifByteType>(qBlue(table[i]))};
    ColorMapObject* map = gl.makeMapObject(mapSize, colours.data());
    if (!map) return false;
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = gl.open(&out, appendBytes, &error);
    bool ok = gif != nullptr;
    ok = ok && gl.putScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    ok = ok && gl.putImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        std::copy(row, row + indexed.width(), line.begin());
        ok = gl.putLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    if (gif && gl.closeFile(gif, &error) != GIF_OK) ok = false;
    gl.freeMapObject(map);
    if (ok) bytes = std::move(out);
    return ok;
}

} // namespace platform
