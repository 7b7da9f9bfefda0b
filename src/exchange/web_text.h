#pragma once
// Text forms shared by the KML and web-map writers. Names, labels and field values are bytes as the
// layer's files hold them; every form below first passes them through the one codec to UTF-8
// (Windows-1252 bytes included), so the documents are always UTF-8.
#include <string>
#include <string_view>

namespace exchange {

// XML character data: UTF-8, characters XML 1.0 does not allow dropped (controls other than tab,
// line feed and carriage return; U+FFFE and U+FFFF), and "&", "<", ">" as entity references.
std::string XmlText(std::string_view bytes);
// HTML text for element content and attribute values: UTF-8 with "&", "<", ">", the quotation mark
// and the apostrophe as character references.
std::string HtmlText(std::string_view bytes);
// HTML text that stays inert where it is shown as HTML (tool tips, information windows): UTF-8 with
// "&", "<" and ">" as character references; quotation marks and apostrophes are left to the
// script form below.
std::string HtmlContent(std::string_view bytes);
// A text that may stand between apostrophes in a script string: apostrophes and quotation marks as
// String.fromCharCode pieces, line feeds and carriage returns removed, backslashes doubled, blanks
// trimmed at both ends. The text is taken as UTF-8 already.
std::string ScriptText(std::string_view utf8);
// A path piece of an address: every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%" and two
// upper-case hexadecimal digits.
std::string UrlPathPiece(std::string_view bytes);

} // namespace exchange
