#pragma once
// What kind of file a file is, by its first bytes, for the files a save may replace: a save writes
// through a symbolic link only to a file that reads as the kind the link's name says (a .shx link
// to a key file, a world file link to a letter, a link to a device or a pipe is never written).
#include <string>

namespace model {

// "" when file (a link's target) is a regular file that reads as the kind of file name's extension
// names (.shp/.shx: a shapefile header; .dbf: a dBASE header; a world file: six numbers; .png,
// .jpg, .gif, .tif, .bmp: that picture; .prj: a coordinate system (ReadsAsPrj); .cpg: a short text
// naming a code page; other names: any regular file);
// otherwise what it is instead, for the reason of a refusal.
std::string KindMismatch(const std::string& file, const std::string& name);

// True when text reads as a coordinate system in well-known text: a keyword naming one (PROJCS,
// GEOGCS, PROJCRS, ...), "[" and balanced
// brackets, no zero byte (GEOGCS[...], PROJCS[...]).
bool ReadsAsPrj(const std::string& text);

} // namespace model
