/*
 * Reads the directory of a little-endian TIFF file into the shared TiffInfo record and then
 * decodes its uncompressed strips into rows of integers. ReadTiffInfo opens a file by path and
 * hands it to ParseTiffHeader, which fills TiffInfo through small readers that check an entry's
 * type and place in the file first. ReadTiffRows works from that record, so the header of the same
 * file must have been parsed before it; TiffPixelLayoutProblem judges the layout before any strip
 * is read. TiffReadFailed carries failure between calls: ReadTiffInfo sets it back to 0 at its
 * start, while ReadTiffRows only raises it.
 */
#include "model/tiff_reader.h"

#include "model/file_services.h"
#include "model/path_services.h"

#include <cmath>
#include <cstring>

namespace model {

namespace {

// One 12-byte directory entry: tag, field type, value count and where the values lie.
struct TiffEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    std::uint64_t DataOffset = 0; // the entry's own value field when the values fit in 4 bytes
    bool InFile = false;          // the values lie wholly inside the file
};

// Bytes of one value of a TIFF field type; 0 for an unknown type.
int typeSize(std::uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
        return 4; // LONG, SLONG, FLOAT
    case 5:
    case 10:
    case 12:
        return 8; // RATIONAL, SRATIONAL, DOUBLE
    default:
        return 0;
    }
}

// Decodes the entry that starts at byte at. An unknown field type returns early with InFile still
// false, which makes the value readers below treat the entry as having no usable values.
TiffEntry readEntry(BinaryReader& file, std::uint64_t at) {
    TiffEntry e;
    file.seek(at);
    e.Tag = file.u16();
    e.Type = file.u16();
    e.Count = file.u32();
    const std::uint32_t valueField = file.u32();
    const int size = typeSize(e.Type);
    if (size == 0) return e;
    // Widened to 64 bits before multiplying: a Count near 2^32 times 8 would wrap in 32 bits and
    // could pass for a small size.
    const std::uint64_t bytes = static_cast<std::uint64_t>(e.Count) * static_cast<std::uint64_t>(size);
    // Two SHORTs take 4 bytes and sit in the entry itself at at + 8; three take 6, so the field
    // holds their file offset instead.
    e.DataOffset = bytes <= 4 ? at + 8 : valueField;
    // The offset is compared first so that the subtraction cannot wrap below zero.
    e.InFile = e.DataOffset <= file.size() && bytes <= file.size() - e.DataOffset;
    return e;
}

// The integer values of an entry of type BYTE, SHORT or LONG (or their signed forms); empty when
// the type is another one or the values do not lie in the file.
std::vector<long> readIntegers(BinaryReader& file, const TiffEntry& e) {
    std::vector<long> out;
    if (!e.InFile) return out;
    file.seek(e.DataOffset);
    // InFile bounds this allocation: Count values of at least one byte each fit in the file, so a
    // forged count cannot ask for more elements than the file has bytes.
    out.reserve(e.Count);
    for (std::uint32_t k = 0; k < e.Count; ++k) {
        switch (e.Type) {
        case 1:
            out.push_back(file.u8());
            break;
        case 6:
            out.push_back(file.i8());
            break;
        case 3:
            out.push_back(file.u16());
            break;
        case 8:
            out.push_back(file.i16());
            break;
        case 4:
            out.push_back(static_cast<long>(file.u32()));
            break;
        case 9:
            out.push_back(file.i32());
            break;
        default:
            return {};
        }
    }
    return out;
}

long firstInteger(BinaryReader& file, const TiffEntry& e) {
    if (e.Count == 0) return 0;
    // The first value lies where all of them lie, even when one alone would fit in the entry.
    TiffEntry one = e;
    one.Count = 1;
    const auto values = readIntegers(file, one);
    return values.empty() ? 0 : values.front();
}

// Rounds an unsigned RATIONAL to a whole number, so 720000/10000 gives 72. A zero denominator,
// another type or values outside the file give 0.
long readRational(BinaryReader& file, const TiffEntry& e) {
    if (!e.InFile || e.Count < 1 || e.Type != 5) return 0;
    file.seek(e.DataOffset);
    const double numerator = file.u32();
    const double denominator = file.u32();
    if (denominator == 0) return 0;
    return static_cast<long>(std::nearbyint(numerator / denominator));
}

std::string readAscii(BinaryReader& file, const TiffEntry& e) {
    if (!e.InFile || e.Type != 2) return {};
    file.seek(e.DataOffset);
    return file.bytes(e.Count);
}

// Takes the first N doubles and ignores further ones. On false, out keeps what it held, because
// the checks come before the first write.
template <std::size_t N>
bool readDoubles(BinaryReader& file, const TiffEntry& e, std::array<double, N>& out) {
    if (!e.InFile || e.Type != 12 || e.Count < N) return false;
    file.seek(e.DataOffset);
    for (double& v : out)
        v = file.f64();
    return true;
}

} // namespace

void ResetTiffInfo() {
    TiffInfo = TiffInfoRecord{};
}

void ClearTiffReader() {
    ResetTiffInfo();
    TiffReadFailed = 0;
}

// Returns false without touching TiffReadFailed; ReadTiffInfo turns the result into the flag.
// TiffInfo is reset first, so a refused header leaves an empty record, not the previous file's.
bool ParseTiffHeader(BinaryReader& file) {
    ResetTiffInfo();
    file.clearOverrun();
    file.seek(0);
    const std::uint8_t order0 = file.u8(), order1 = file.u8();
    const std::uint16_t magic = file.u16();
    const std::uint64_t directory = file.u32();
    // Only little-endian files: a big-endian one ("MM") has 0 in byte 2.
    if (file.overrun() || order0 != 'I' || order1 != 'I' || magic != 42) return false;
    // The header fills bytes 0 to 7, so a directory cannot start before 8, and its 2-byte entry
    // count must fit as well.
    if (directory < 8 || directory > file.size() || file.size() - directory < 2) return false;
    file.seek(directory);
    const std::uint16_t entries = file.u16();
    // The whole entry table must lie in the file. With the directory at 8 in a 100-byte file, 90
    // bytes remain after the count, room for 7 entries; a count of 8 is refused.
    if ((file.size() - directory - 2) / 12 < entries) return false;

    TiffInfoRecord& t = TiffInfo;
    // Entries are taken in file order and matched by tag alone, so when a tag occurs twice the
    // later entry overwrites the earlier one.
    for (std::uint16_t k = 0; k < entries; ++k) {
        const TiffEntry e = readEntry(file, directory + 2 + 12ULL * k);
        switch (e.Tag) {
        case 256:
            t.ImageWidth = firstInteger(file, e);
            break;
        case 257:
            t.ImageLength = firstInteger(file, e);
            break;
        case 258:
            // Only the first value is kept, so an RGB image with 8, 8, 8 is recorded as 8 bits per
            // sample.
            t.BitsPerSample = firstInteger(file, e);
            break;
        case 259:
            t.Compression = firstInteger(file, e);
            break;
        case 262:
            t.Photometric = firstInteger(file, e);
            break;
        case 266:
            t.FillOrder = firstInteger(file, e);
            break;
        case 273:
            t.StripOffsets = readIntegers(file, e);
            // Tags 273 and 279 both set StripCount, so the later one decides it. The strip loops
            // go by the vectors' sizes, which TiffPixelLayoutProblem requires to be equal.
            t.StripCount = static_cast<long>(t.StripOffsets.size());
            break;
        case 274:
            t.Orientation = firstInteger(file, e);
            break;
        case 277:
            t.SamplesPerPixel = firstInteger(file, e);
            break;
        case 278:
            t.RowsPerStrip = firstInteger(file, e);
            break;
        case 279:
            t.StripByteCounts = readIntegers(file, e);
            t.StripCount = static_cast<long>(t.StripByteCounts.size());
            break;
        case 282:
            t.XResolution = readRational(file, e);
            break;
        case 283:
            t.YResolution = readRational(file, e);
            break;
        case 284:
            t.PlanarConfiguration = firstInteger(file, e);
            break;
        case 296:
            t.ResolutionUnit = firstInteger(file, e);
            break;
        case 305:
            t.Software = readAscii(file, e);
            break;
        case 306:
            t.DateTime = readAscii(file, e);
            break;
        case 322:
        case 323:
        case 324:
        case 325:
            // Any one tile tag marks the file as tiled; the tile values are not read, since
            // TiffPixelLayoutProblem refuses such a file.
            t.Tiled = true;
            break;
        case 339:
            t.SampleFormat = firstInteger(file, e);
            break;
        case 33550:
            readDoubles(file, e, t.PixelScale);
            break;
        case 33922:
            t.HasTiePoint = readDoubles(file, e, t.TiePoint);
            break;
        case 34735:
            if (e.InFile && e.Type == 3) {
                file.seek(e.DataOffset);
                t.GeoKeys.resize(e.Count);
                for (auto& key : t.GeoKeys)
                    key = file.i16();
            }
            break;
        default:
            break;
        }
    }
    // Whole bytes per sample times samples: 24 bits and 1 sample give 3, 8 bits and 3 samples also
    // 3. A result that does not fit the 8-bit field is stored as 0.
    const long bytes = t.BitsPerSample / 8 * t.SamplesPerPixel;
    t.BytesPerPixel = static_cast<std::uint8_t>(bytes >= 0 && bytes <= 255 ? bytes : 0);
    return true;
}

void ReadTiffInfo(const std::string& path) {
    TiffReadFailed = 0;
    if (!FileExists(path) || GetFileExt(path) != "tif") {
        // TiffInfo is not reset on this path, so TiffReadFailed, not the record, tells whether
        // this path was read.
        TiffReadFailed = 1;
        return;
    }
    BinaryReader file;
    if (!file.open(path) || file.size() == 0 || !ParseTiffHeader(file)) TiffReadFailed = 1;
}

// Assembles one little-endian sample of size bytes; sizes other than 2, 3 and 4 give 0. Only
// 4-byte samples look at sampleFormat.
long ReadTiffSample(const std::uint8_t* b, int size, long sampleFormat) {
    switch (size) {
    case 2:
        // Two-byte samples are signed whatever sampleFormat says: bytes F1 D8 form 55537, which
        // becomes -9999.
        return static_cast<std::int16_t>(b[0] | (b[1] << 8));
    case 3:
        return b[0] | (b[1] << 8) | (static_cast<long>(b[2]) << 16);
    case 4: {
        const std::uint32_t u = b[0] | (b[1] << 8) | (static_cast<std::uint32_t>(b[2]) << 16) |
                                (static_cast<std::uint32_t>(b[3]) << 24);
        // Tag 339: 2 is two's complement; 1, and a file without the tag, unsigned. A long holds
        // every unsigned 32-bit value, so 2^31 and more never turn negative.
        if (sampleFormat == 2) return static_cast<std::int32_t>(u);
        static_assert(sizeof(long) >= 8, "a long must hold every unsigned 32-bit sample");
        return static_cast<long>(u);
    }
    default:
        return 0;
    }
}

// Returns the first reason why ReadTiffRows cannot decode the image, or an empty string when it
// can. The order matters: the size limits come before the products, and the strip tables are
// matched in length before they are walked together.
std::string TiffPixelLayoutProblem(const TiffInfoRecord& t, std::uint64_t fileSize) {
    if (t.ImageWidth <= 0 || t.ImageLength <= 0) return "no image size";
    if (t.ImageWidth > MaxTiffSide || t.ImageLength > MaxTiffSide ||
        static_cast<long long>(t.ImageWidth) * t.ImageLength > MaxTiffPixels)
        return "image too large";
    // 0 counts as uncompressed too, since firstInteger yields 0 for a tag it cannot read;
    // PlanarConfiguration is treated likewise below.
    if (t.Compression != 0 && t.Compression != 1) return "compressed";
    if (t.Tiled) return "tiled";
    if (t.PlanarConfiguration != 0 && t.PlanarConfiguration != 1) return "planar";
    if (t.SamplesPerPixel != 1) return "not one sample per pixel";
    if (t.BitsPerSample != 16 && t.BitsPerSample != 24 && t.BitsPerSample != 32)
        return "unsupported sample size";
    if (t.SampleFormat == 3) return "floating-point samples";
    if (t.StripOffsets.empty() || t.StripOffsets.size() != t.StripByteCounts.size())
        return "strip tables missing or of different lengths";
    std::uint64_t total = 0;
    for (std::size_t s = 0; s < t.StripOffsets.size(); ++s) {
        const long off = t.StripOffsets[s], count = t.StripByteCounts[s];
        // Signs are tested before the casts, which would turn a negative value into a huge one,
        // and the offset before the subtraction that relies on it.
        if (off < 0 || count < 0 || static_cast<std::uint64_t>(off) > fileSize ||
            static_cast<std::uint64_t>(count) > fileSize - static_cast<std::uint64_t>(off))
            return "strip outside the file";
        total += static_cast<std::uint64_t>(count);
    }
    const std::uint64_t needed = static_cast<std::uint64_t>(t.ImageWidth) *
                                 static_cast<std::uint64_t>(t.ImageLength) * t.BytesPerPixel;
    if (total < needed) return "strips hold fewer samples than the image";
    return {};
}

// Calls row with the 0-based row number and its samples, top of the strip data first. The same
// vector is reused for the next row, so a callback that keeps the samples must copy them. It must
// not cause TiffInfo to be parsed again, because the loop reads that record throughout. On a read
// failure, rows already delivered are not taken back.
bool ReadTiffRows(BinaryReader& file, const std::function<void(long, const std::vector<long>&)>& row) {
    const TiffInfoRecord& t = TiffInfo;
    if (!TiffPixelLayoutProblem(t, file.size()).empty()) {
        TiffReadFailed = 1;
        return false;
    }
    // For a record filled by ParseTiffHeader, the layout check leaves only 2, 3 or 4 here; a step
    // of 0 would keep the sample loop from advancing.
    const int step = t.BytesPerPixel;
    std::vector<std::uint8_t> strip;
    std::vector<long> values(static_cast<std::size_t>(t.ImageWidth));
    // Column and row carry over from strip to strip, so a row may straddle two strips and
    // RowsPerStrip is not needed. At width 100 with 2-byte samples, a 300-byte strip completes row
    // 0 and leaves c at 50 for the next strip.
    long c = 0, r = 0;
    for (std::size_t s = 0; s < t.StripOffsets.size() && r < t.ImageLength; ++s) {
        strip.resize(static_cast<std::size_t>(t.StripByteCounts[s]));
        file.clearOverrun();
        file.seek(static_cast<std::uint64_t>(t.StripOffsets[s]));
        if (file.read(strip.data(), strip.size()) != strip.size() || file.overrun()) {
            TiffReadFailed = 1;
            return false;
        }
        // Whole samples only; a partial sample at a strip's end is not part of the image.
        for (std::size_t at = 0; at + static_cast<std::size_t>(step) <= strip.size() && r < t.ImageLength;
             at += static_cast<std::size_t>(step)) {
            values[static_cast<std::size_t>(c)] = ReadTiffSample(strip.data() + at, step, t.SampleFormat);
            if (++c == t.ImageWidth) {
                row(r, values);
                c = 0;
                ++r;
            }
        }
    }
    return true;
}

} // namespace model
