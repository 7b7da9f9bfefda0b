#pragma once
// DXF text as pairs of lines: a group-code line, then a value line.
//
// Reading: lines end with CR LF, CR alone or LF alone; the value line is kept exactly as read (no
// trimming, no case change). The code line is read as a number and rounded to the nearest 16-bit
// integer, so blanks around it are harmless; a code beyond the 16-bit range is bad input.
//
// Writing: every line ends with CR LF. A code line is the code with one blank before and one after
// (" 0 ", " 10 "); a real value line is one blank and the general text form of the double with "."
// whatever the locale (" 12.5", " -3.25", " 100").
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Thrown where the input cannot be read as DXF groups: a file that ends inside a group, a group
// code beyond 16 bits, an integer value beyond 32 bits, a curve without bound. The reader takes its
// failure path on it.
class DxfInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A DXF file read line by line through one buffer.
class DxfLineInput {
public:
    DxfLineInput() = default;
    ~DxfLineInput() { close(); }
    DxfLineInput(const DxfLineInput&) = delete;
    DxfLineInput& operator=(const DxfLineInput&) = delete;

    // False when path is no regular file or cannot be opened.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // True once every byte has been consumed.
    bool atEnd();
    // The next line without its line end; false at the end of the file (line left empty).
    bool readLine(std::string& line);
    // Bytes consumed so far, and the file's length.
    std::uint64_t position() const { return consumed_; }
    // Lines read so far: the number of the line last read, counted from 1.
    std::uint64_t lineNumber() const { return lines_; }
    std::uint64_t size() const { return size_; }

private:
    bool fill();
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t lines_ = 0;
};

// The group code of a code line (DxfInputError beyond -32768..32767).
int ParseDxfGroupCode(std::string_view line);
// The number in a value line, read as the system reads numbers from text (ParseLocaleNumberLenient), with a
// quick path for the plain decimal forms that make up nearly every DXF value. A plain decimal written
// with one comma for its point ("2,5", from a program writing in a decimal-comma locale) is read as
// that decimal, never as a number with a thousands separator. DxfInputError for a value that is no
// finite number (1e999).
double ParseDxfNumber(std::string_view value);
// The integer of a value line (group 70 flags): the number rounded; DxfInputError beyond 32 bits.
long ParseDxfInteger(std::string_view value);

// The code line of code ("10" gives " 10 ").
std::string DxfCodeLine(int code);
// The value line of a real (" " + the general text form with ".").
std::string DxfRealLine(double value);

} // namespace exchange
