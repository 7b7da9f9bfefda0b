#pragma once
// Canonical composition of Latin letters: a letter followed by combining marks (text typed or pasted
// in decomposed form, NFD) becomes the precomposed letter where Unicode has one, as NFC makes it.
// Only the Latin blocks, which the code pages of tables hold as precomposed letters.
#include <string>
#include <string_view>

namespace platform {

// utf8 (valid UTF-8) with every letter and the combining marks after it that Unicode composes in the
// Latin blocks made one precomposed letter; everything else as it stands.
std::string ComposeLatinLetters(std::string_view utf8);

} // namespace platform
