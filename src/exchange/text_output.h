#pragma once
// A text file written beside its target and renamed over it on commit: pieces are collected in
// memory and handed to the file in large blocks, so a long export never holds the whole document.
#include "model/binary_io.h"

#include <string>
#include <string_view>

namespace exchange {

class TextOutput {
public:
    // False when no file can be started in target's folder.
    bool open(const std::string& target) { return out_.open(target); }
    bool isOpen() const { return out_.isOpen(); }
    // A piece without a line end, and a piece ended by CR LF.
    void text(std::string_view piece) {
        buf_ += piece;
        if (buf_.size() >= (1u << 16)) flush();
    }
    void line(std::string_view piece) {
        buf_ += piece;
        buf_ += "\r\n";
        if (buf_.size() >= (1u << 16)) flush();
    }
    // Writes what is collected, closes the file and renames it over the target; false on any failure
    // (the target is then left as it was).
    bool commit() {
        if (!out_.isOpen()) return false;
        flush();
        return out_.commit();
    }

private:
    void flush() {
        out_.bytes(buf_);
        buf_.clear();
    }
    model::BinaryWriter out_;
    std::string buf_;
};

} // namespace exchange
