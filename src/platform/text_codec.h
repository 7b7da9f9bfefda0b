#pragma once
// The one place where bytes from files meet a person. Strings in the program hold the bytes read
// from files and are written back byte for byte; where such text is shown, it is decoded here:
// bytes that are valid UTF-8 are UTF-8, anything else is Windows-1252 (the code page of files
// written by older programs). Text typed by a person (UTF-8 from the user interface) is stored as
// UTF-8 bytes unchanged.
#include "platform/utf8.h" // isValidUtf8, the check textFromFileBytes makes

#include <string>

namespace platform {

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// become the C1 control characters of the same number, as Windows itself decodes them.
std::string windows1252ToUtf8(const std::string& bytes);

// The Unicode code point of one Windows-1252 byte.
char32_t windows1252CodePoint(unsigned char byte);

// Bytes from a file as text for a person (UTF-8): unchanged when valid UTF-8, else decoded as
// Windows-1252.
std::string textFromFileBytes(const std::string& bytes);

// Text typed by a person (UTF-8) as the bytes to store: UTF-8, unchanged.
std::string fileBytesFromTypedText(const std::string& text);

} // namespace platform
