#pragma once
// Whether a hyperlink value from a layer's table may be handed to the desktop to open, and what
// exactly is handed: decided once, on the document the desktop will open, which is then opened.
//
// Web and mail addresses (http, https, mailto; a bare "www." address is a web address) and local
// documents are opened. Refused: other schemes, files on other computers, and local files the
// desktop would run or install rather than show: a file marked executable, and a desktop entry, a
// program, a script or a package by its name or by its content (as the desktop itself judges a file
// by its content, a desktop entry or a script needs no telling name).
//
// A local file (also a file address) is opened as its one normalised absolute path: "/.", "//",
// a trailing "/" and "name/.." are resolved before it is judged, as the desktop would resolve them
// afterwards; the judge reads the file behind any symbolic links as well. A mail address loses its
// attachment parameters: a table must not make the mail program attach the user's files.
//
// Qt-free to its callers; defined with the desktop's type database in shell_document_qt.cpp.
#include <string>

namespace platform {

struct DesktopDocument {
    // What to hand to Shell::openDocument: the address, or the local file's normalised absolute path.
    std::string target;
    // Empty when target may be opened; else why not, for a message.
    std::string refusal;
};

DesktopDocument desktopDocument(const std::string& value);

} // namespace platform
