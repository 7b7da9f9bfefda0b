#include "model/text_file.h"

namespace model {

bool TextFileReader::open(const std::string& path) {
    close();
    FileNumber n = FileNumber::take();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    number_ = std::move(n);
    return true;
}

void TextFileReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    number_.close();
}

bool TextFileReader::atEnd() {
    if (!file_) return true;
    int c = std::getc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

std::string TextFileReader::readLine(std::size_t limit) {
    std::string line;
    tooLong_ = false;
    if (!file_) return line;
    for (int c = std::getc(file_); c != EOF; c = std::getc(file_)) {
        if (line.size() >= limit) {
            tooLong_ = true;
            return line;
        }
        if (c == '\n') return line;
        if (c == '\r') {
            int next = std::getc(file_);
            if (next != '\n' && next != EOF) std::ungetc(next, file_);
            return line;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(file_)) line.clear();
    return line;
}

bool OpenTextFile(const std::string& path) {
    return TextFile.open(path);
}

std::string ReadTextLine() {
    return TextFile.readLine();
}

bool IsTextEof() {
    return TextFile.atEnd();
}

void CloseTextFile() {
    TextFile.close();
}

namespace {

// Calls line(text of the line, ended) for each line of text in order until it returns false:
// ended is false only for the text after the last line end. A CR, an LF or a CR LF pair ends a line.
template <typename Line> void walkTextLines(const std::string& text, Line line) {
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        // The LF of a CR LF pair ends nothing more.
        if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
        if (!line(current, true)) return;
        current.clear();
    }
    line(current, false);
}

} // namespace

std::string GetTextLine(const std::string& text, long n) {
    long ended = 0;
    std::string result;
    walkTextLines(text, [&](const std::string& current, bool isEnded) {
        result = current;
        return !isEnded || ++ended != n;
    });
    return result;
}

std::vector<std::string> SplitTextLines(const std::string& text, std::size_t maxLines) {
    std::vector<std::string> lines;
    if (maxLines == 0) return lines;
    walkTextLines(text, [&](const std::string& current, bool isEnded) {
        if (isEnded || !current.empty()) lines.push_back(current);
        return lines.size() < maxLines;
    });
    return lines;
}

} // namespace model
