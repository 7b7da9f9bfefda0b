#pragma once
// Line-by-line reading of text files (command files, .prj files) and the extraction of one line of
// a text held in memory. A line ends at CR, LF or CR LF, so files written on any system read the
// same; lines are the file's bytes without their line end.
#include "model/file_services.h"

#include <cstdio>
#include <string>
#include <vector>

namespace model {

class TextFileReader {
public:
    TextFileReader() = default;
    ~TextFileReader() { close(); }
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // Opens path for reading on a free file number (GetFreeFileNum; throws as it does when every
    // number is taken). False when the file cannot be opened.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    int fileNumber() const { return number_.number(); }
    // True when no byte is left (also when no file is open).
    bool atEnd();
    // The next line without its line end; empty at the end, on a read error or with no file open.
    // A line longer than limit bytes is cut there (lineTooLong() then tells), so that a file without
    // line ends costs no more memory than the limit.
    std::string readLine(std::size_t limit = std::string::npos);
    // True when the last readLine stopped at its limit.
    bool lineTooLong() const { return tooLong_; }

private:
    std::FILE* file_ = nullptr;
    FileNumber number_;
    bool tooLong_ = false;
};

// The one text file of the command-file runner (there is one text file at a time).
inline TextFileReader TextFile;

// Opens path as the text file (closing the previous one); false when it cannot be opened.
bool OpenTextFile(const std::string& path);
std::string ReadTextLine();
bool IsTextEof();
void CloseTextFile();

// Line n (counted from 1) of text. A CR or LF ends a line, and the LF of a CR LF pair belongs to
// the CR. When the text has fewer lines, the result is its last line (the text after the last line
// end).
std::string GetTextLine(const std::string& text, long n);
// The first maxLines lines of text by the same rule; the text after the last line end is a line
// when it is not empty.
std::vector<std::string> SplitTextLines(const std::string& text, std::size_t maxLines);

} // namespace model
