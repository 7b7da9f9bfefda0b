#pragma once
// The one little-endian binary reader and writer of the system, used by every binary format
// (shapefile, dBASE, project, TIFF, network files). Big-endian words are read and written where a
// format has them (the shapefile's file code, lengths and record headers).
//
// Reading is defensive: a read past the end yields zero bytes for the missing part and sets
// overrun(), so callers check once after a group of reads instead of after every field. Callers
// check counts and offsets from the file against size() before allocating.
//
// Writing goes to a new temporary file beside the target ("qvx…tmp", locked while it is written so
// that no other process takes it for a leftover), which commit() puts in place of the target
// (ReplaceFilesTogether: through links, keeping mode and owner); a writer destroyed without a successful
// commit removes its temporary file, so a failed save leaves the old file as it was. openInPlace() is for the
// formats that update single records of an existing file (a dBASE record commit).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace model {

class ReadDigest;

class BinaryReader {
public:
    BinaryReader() = default;
    // Reads from memory (tests, embedded blocks).
    explicit BinaryReader(std::vector<std::uint8_t> bytes);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;
    BinaryReader(BinaryReader&& other) noexcept;
    BinaryReader& operator=(BinaryReader&& other) noexcept;

    // Opens path for reading; false when it cannot be opened (then every read gives zeros).
    bool open(const std::string& path);
    // Reads the regular file fd is open on, through a descriptor of its own (fd stays the caller's):
    // a work file is read through the descriptor that made it, never by its name again.
    bool openDescriptor(int fd);
    void close();
    bool isOpen() const { return file_ != nullptr || fromMemory_; }
    // From now on the bytes this reader takes from its file feed the file's read digest, while a
    // layer's open gathers them (content_witness.h): what proves the file unchanged at a later save is
    // then taken from the very bytes the read used.
    void joinWitness();

    std::uint64_t size() const { return size_; }
    std::uint64_t position() const { return pos_; }
    std::uint64_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
    bool atEnd() const { return pos_ >= size_; }
    // Moves the read position; a position beyond the end is kept (reads there give zeros).
    void seek(std::uint64_t position);
    void skip(std::uint64_t count) { seek(pos_ + count); }

    // True once any read asked for bytes beyond the end of the data.
    bool overrun() const { return overrun_; }
    void clearOverrun() { overrun_ = false; }

    // Copies count bytes to out; the part beyond the end is zero-filled. Returns the bytes really read.
    std::size_t read(void* out, std::size_t count);
    // Copies count bytes at offset to out straight from the file, past the reader's buffer, which
    // would otherwise fill a whole block for each of many scattered small reads (a byte of each long
    // row). The read position stays. Returns the bytes really read (the rest zero-filled).
    std::size_t readDirect(std::uint64_t offset, void* out, std::size_t count);

    std::uint8_t u8();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16();
    std::uint16_t u16();
    std::int32_t i32();
    std::uint32_t u32();
    float f32();
    double f64();
    std::int16_t i16be();
    std::uint16_t u16be();
    std::int32_t i32be();
    std::uint32_t u32be();
    double f64be();
    // count raw bytes as a string (byte for byte); count is clamped to what remains.
    std::string bytes(std::size_t count);

private:
    // Fills the buffer from the file at position; false when nothing could be read there.
    bool fill(std::uint64_t position);

    std::FILE* file_ = nullptr;
    std::shared_ptr<ReadDigest> witness_;  // joinWitness
    std::uint64_t device_ = 0, inode_ = 0; // the file's identity, for its digest
    // The digest this reader's bytes feed now: none once the open that gathered it has ended.
    ReadDigest* feeding();
    // The bytes of the file from bufferStart_ on (bufferLength_ of them): reads of one record after
    // another (a dBASE table) fetch 64 KiB a system call, and a seek within them costs nothing (the
    // records of a shapefile, read through its index, are looked up one by one).
    std::unique_ptr<unsigned char[]> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    bool fromMemory_ = false;
    std::vector<std::uint8_t> memory_;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
    bool overrun_ = false;
};

class BinaryWriter {
public:
    BinaryWriter() = default;
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // Starts a new file that will replace target on commit(). False when no temporary file can be
    // created in target's folder.
    bool open(const std::string& target);
    // Opens an existing file for updating in place (no temporary file; commit() only flushes).
    bool openInPlace(const std::string& path);
    // openInPlace of the file fd is open on (read and write), through a descriptor of its own; path
    // only names it in failure notes.
    bool openInPlaceDescriptor(int fd, const std::string& path);
    bool isOpen() const { return file_ != nullptr; }

    // Flushes and closes; a new file is renamed over the target. False on any failure, in which
    // case the target is unchanged (for a new file) and the temporary file is removed.
    bool commit();
    // Flushes what was written to the disk, keeping the file open and uncommitted; false on failure.
    bool sync();
    // Closes and removes the temporary file without touching the target.
    void abandon();

    // True once a write failed (disk full, closed file); the cause is noted (save_failure.h).
    bool failed() const { return failed_; }
    // Takes room on the disk for the first size bytes of the file (the file grows to size when it is
    // shorter), so that writes below size cannot fail for want of space; false when the disk or the
    // file-size limit has no room for it. For files updated in place whose length is free (scratch
    // files): a table's own length is its content.
    bool reserve(std::uint64_t size);
    std::uint64_t position() const { return pos_; }
    void seek(std::uint64_t position);
    const std::string& tempPath() const { return tempPath_; }

    void write(const void* data, std::size_t count);
    void u8(std::uint8_t v) { write(&v, 1); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void i16(std::int16_t v);
    void u16(std::uint16_t v);
    void i32(std::int32_t v);
    void u32(std::uint32_t v);
    void f32(float v);
    void f64(double v);
    void i16be(std::int16_t v);
    void u16be(std::uint16_t v);
    void i32be(std::int32_t v);
    void u32be(std::uint32_t v);
    void f64be(double v);
    void bytes(const std::string& data) { write(data.data(), data.size()); }
    // count copies of byte.
    void fill(std::uint8_t byte, std::size_t count);

private:
    // Gives a just opened file the writer's own large buffer.
    void useBuffer();

    std::FILE* file_ = nullptr;
    // A dBASE table or shapefile of a million records goes out in a few thousand system calls
    // rather than in one per 4 KiB (the default buffer).
    std::unique_ptr<char[]> buffer_;
    std::string target_;
    std::string tempPath_;
    bool inPlace_ = false;
    bool failed_ = false;
    std::uint64_t pos_ = 0;
};

} // namespace model
