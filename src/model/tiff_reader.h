#pragma once
// The system's own TIFF reader: the tags of the first image directory of a little-endian TIFF
// ("II", 42), with the GeoTIFF placement tags, and the samples of uncompressed height images.
//
// The file is untrusted. Every offset and count read from it is checked against the file size
// before anything is read or allocated; a tag whose values do not lie inside the file is ignored.
// The field type of each entry is honoured (a strip table may be SHORT or LONG, and values that
// fit in four bytes lie in the entry itself). Pixels are decoded only from what this reader can
// decode exactly: one integer sample of 16, 24 or 32 bits per pixel, uncompressed, in strips,
// contiguous; anything else is refused with TiffReadFailed = 1 (see TiffPixelLayoutProblem).
#include "model/binary_io.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace model {

struct TiffInfoRecord {
    long ImageWidth = 0;                // 256
    long ImageLength = 0;               // 257
    long BitsPerSample = 0;             // 258, the first value
    long Compression = 0;               // 259 (0 when absent; 1 = none)
    long Photometric = 0;               // 262
    long FillOrder = 0;                 // 266
    std::vector<long> StripOffsets;     // 273
    long StripCount = 0;                // entries of the strip tables
    long Orientation = 0;               // 274
    long SamplesPerPixel = 0;           // 277
    long RowsPerStrip = 0;              // 278
    std::vector<long> StripByteCounts;  // 279
    long XResolution = 0;               // 282, numerator / denominator rounded
    long YResolution = 0;               // 283
    long PlanarConfiguration = 0;       // 284
    long ResolutionUnit = 0;            // 296
    std::string Software;               // 305, every byte of the tag including the closing zero
    std::string DateTime;               // 306, likewise
    long SampleFormat = 0;              // 339 (0 when absent; 1 unsigned, 2 signed, 3 float)
    std::array<double, 3> PixelScale{}; // 33550: pixel size in X, Y, Z
    std::array<double, 6> TiePoint{};   // 33922: raster I, J, K and model X, Y, Z
    std::vector<std::int16_t> GeoKeys;  // 34735: the key directory, not interpreted
    std::uint8_t BytesPerPixel = 0;     // BitsPerSample / 8 * SamplesPerPixel
    bool HasTiePoint = false;
    // Set when the directory has the tile tags (322..325); such files have no strips.
    bool Tiled = false;
};

// The tags of the last file parsed.
inline TiffInfoRecord TiffInfo;
// 1 when the last read of a TIFF file failed, 0 otherwise.
inline int TiffReadFailed = 0;

// Largest image the reader accepts (pixels per side and in all); larger ones are refused.
inline constexpr long MaxTiffSide = 32768;
inline constexpr long long MaxTiffPixels = 64LL * 1024 * 1024;

// Empties TiffInfo (HasTiePoint false) and resets TiffReadFailed: the module's clear procedure.
void ResetTiffInfo();
void ClearTiffReader();

// Parses an open file into TiffInfo (after ResetTiffInfo). False when the header is not a
// little-endian TIFF or the first directory does not lie inside the file; TiffInfo is then empty.
bool ParseTiffHeader(BinaryReader& file);
// Opens path (extension "tif" only) and parses it; TiffReadFailed tells the outcome. A failed
// read leaves TiffInfo as the previous read left it, unless the file's header was read.
void ReadTiffInfo(const std::string& path);

// The value of one sample of size bytes at the start of buffer: 2 bytes signed 16-bit, 3 bytes
// unsigned 24-bit, 4 bytes 32-bit as the sample format (tag 339) says: signed (two's complement)
// for 2, unsigned otherwise (1 or no tag), so 2^31 and above never read as a negative number. Any
// other size gives 0.
long ReadTiffSample(const std::uint8_t* buffer, int size, long sampleFormat);

// Why the pixels of TiffInfo cannot be decoded (empty when they can): size, compression, tiles,
// planes, sample layout, strip tables and their bounds within a file of fileSize bytes.
std::string TiffPixelLayoutProblem(const TiffInfoRecord& info, std::uint64_t fileSize);

// Decodes the samples of the image parsed into TiffInfo from file, top row first: row(r, values)
// gets the ImageWidth samples of row r as ReadTiffSample reads them. Strips are read in order,
// each with one read into a reused buffer; rows run on across strip boundaries and stop at the
// image length. False (and TiffReadFailed = 1) when the layout is refused or a strip cannot be read.
bool ReadTiffRows(BinaryReader& file,
                  const std::function<void(long row, const std::vector<long>& values)>& row);

} // namespace model
