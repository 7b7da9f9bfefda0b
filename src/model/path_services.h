#pragma once
// Path splitting and extension handling. Paths use "/"; a path stored by Windows is understood too,
// so every split also accepts "\" as a separator. Extensions belong to the last path component
// only: a dot in a folder name is not an extension ("/my.data/roads" has none).
//
// Sibling files of a data set (.shx, .dbf, .prj, the world file of an image) are looked up without
// regard to letter case when the exact name is missing, so ROADS.SHP finds ROADS.DBF.
#include <string>

namespace model {

// Everything after the last separator; the whole path when there is none.
std::string GetFileTitle(const std::string& path);
// Everything up to and including the last separator; empty when there is none.
std::string GetFileDir(const std::string& path);
// The file name without folder and without everything from its first "." on ("a.b.shp" gives "a").
std::string GetFileBaseName(const std::string& path);
// The characters after the last "." of the file name, in lower case; empty when it has no ".".
std::string GetFileExt(const std::string& path);
// The path with the extension of its file name replaced by ext ("." + ext added when it has none).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The entry of the layer file types in the open and save dialogs' filter for an extension:
// "shp" 1, "bmp" 2, "jpg" 3, "gif" 4, "tif" 5, "png" 6, anything else 7 (letter case ignored).
int GetLayerFileKind(const std::string& ext);
// The world file of an image: the extension's first and third letters and "w" (photo.jpg gives
// photo.jgw, x.tif x.tfw); a path that already names a world file is returned as it is.
std::string GetWorldFilePath(const std::string& imagePath);

// folder + "/" + name, without a second separator when folder ends in one; name alone when folder
// is empty.
std::string joinPath(const std::string& folder, const std::string& name);
// path when it exists; else the file in the same folder whose name equals path's file name without
// regard to ASCII letter case (the first in name order when several do); else path unchanged.
std::string findFileIgnoringCase(const std::string& path);
// The existing sibling of a data set file with extension ext (ChangeFileExt, then the letter-case
// lookup); the exact ChangeFileExt name when there is none.
std::string findSiblingFile(const std::string& path, const std::string& ext);
// The existing world file of an image (GetWorldFilePath, then the letter-case lookup).
std::string findWorldFile(const std::string& imagePath);

} // namespace model
