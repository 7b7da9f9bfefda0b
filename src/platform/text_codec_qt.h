#pragma once
// The text codec at the Qt edge: file bytes shown in a control, and typed text stored as bytes.
#include "platform/text_codec.h"

#include <QString>

namespace platform {

// Bytes from a file as a QString (UTF-8 when valid, else Windows-1252).
QString displayTextFromFileBytes(const std::string& bytes);
// Text typed into a control as the bytes to store (UTF-8).
std::string fileBytesFromTypedQString(const QString& text);

} // namespace platform
