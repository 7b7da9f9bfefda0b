/*
 * Passes text between Qt strings and stored bytes by way of UTF-8, with explicit sizes so that
 * embedded zero bytes survive the conversion.
 */
#include "platform/text_codec_qt.h"

namespace platform {

QString displayTextFromFileBytes(const std::string& bytes) {
    std::string utf8 = textFromFileBytes(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fileBytesFromTypedQString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return fileBytesFromTypedText(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace platform
