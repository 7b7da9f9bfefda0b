#pragma once
// Format's text pictures. "@" is a character of the text or a blank, "&" a character or nothing;
// the placeholders take the text's characters from the right (the last placeholder the last
// character) unless the picture has "!", which fills them from the left. Characters beyond the
// placeholders are kept: before the first placeholder when filling from the right, after the last
// when filling from the left. "<" writes the text in lower case, ">" in upper case. "\c" writes c,
// "text" in double quotes is written as it stands, and any other character is written. A picture
// of two sections separated by ";" uses the second for an empty text and for Null.
#include <optional>
#include <string>

namespace platform::vbscript {

// True for a text picture: it has "@" or "&", or it has "<", ">" or "!" and neither digit
// placeholders ("0", "#") nor date letters.
bool isTextPicture(const std::string& picture);

// The text (std::nullopt for Null) under a text picture; std::nullopt when a Null has no section
// of its own (Format then gives Null).
std::optional<std::string> formatTextPicture(const std::optional<std::string>& text,
                                             const std::string& picture);

} // namespace platform::vbscript
