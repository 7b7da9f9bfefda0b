#pragma once
// Small services of every file-handling part: existence, unique and temporary names, delete, move
// and copy, file numbers, the length-prefixed strings of the project file, byte-order swaps, value
// exchanges, a clock for intervals, and opening a document or address through the desktop shell.
//
// File numbers: binary files are BinaryReader/BinaryWriter objects and text files TextFileReader
// objects, all of which close themselves. The numbers survive as a small registry: a FileNumber
// holds one number of the current range (FreeFileRange) while its file is open; beyond the two
// ranges the numbers go on, for a map holds as many layers (each with its table open) as memory allows.
#include "model/binary_io.h"

#include <cstdint>
#include <set>
#include <string>

namespace model {

// 0: file numbers are taken from 1..255; 1: from 256..511. Switched by GetFreeFileNum when the
// current range is full.
inline int FreeFileRange = 0;
// The numbers held by FileNumber objects.
inline std::set<int> FileNumbersInUse;

// FreeFileRange = 0 and no number in use (tests call it in SetUp).
void ClearFileServices();

// True when path names an existing file or folder.
bool FileExists(const std::string& path);
// The first of base + n + "." + ext (n = 1..1000; no "." when ext is empty) that does not exist in
// folder; the file name only, or empty when all 1000 exist.
std::string MakeUniqueFileName(const std::string& folder, const std::string& base, const std::string& ext);
// Creates a new empty file (mode 0600) in folder named from the first three characters of prefix,
// six random letters and digits and "." + ext ("qvxa8Kq2Z.tmp"). The name is drawn from some 5e10
// and made exclusively without following a link (O_CREAT|O_EXCL): never a name another user or
// process made first, nor one that anybody could reserve beforehand. Returns its full path, or empty
// on failure (errno tells why).
std::string MakeTempFileName(const std::string& folder, const std::string& prefix,
                             const std::string& ext = "tmp");
// MakeTempFileName keeping the descriptor that made the file (read and write, close-on-exec) in fd:
// the file is used only through it, never opened again by its name, which another user who may
// rename in the folder could have put a link under meanwhile. fd is -1 on failure.
std::string MakeTempFile(const std::string& folder, const std::string& prefix, const std::string& ext,
                         int& fd);
// The mode a new file of the user's takes, as the user's own tools give it: 0666 less the process's
// umask (a user of umask 077 keeps his files private, a team of umask 002 shares them).
unsigned NewFileMode();

// The extension of the table edit copies ("qvx1A2F.edt"), which tells them from the other work files.
inline constexpr const char* EditCopyExtension = "edt";
// Deletes path when it is an existing file.
void DeleteFileIfExists(const std::string& path);
// Moves from to to in one step (an existing to is replaced atomically); failures are ignored.
void MoveFileTo(const std::string& from, const std::string& to);
// Copies from over to; the copy is written beside to and renamed into place, so a failed copy
// leaves an existing to as it was. Failures are ignored.
void CopyFileTo(const std::string& from, const std::string& to);

// Copies the regular file from (read where a layer's open holds its folder, held_folder.h) into the
// new file open on descriptor to, which takes from's mode as a copy does; false (errno set) on a
// failure.
bool CopyFileInto(const std::string& from, int to);

// The lowest free number of the current range. When that range is full, FreeFileRange switches to
// the other range and it is tried once more; when both are full, the number above the highest in
// use (at least 512; std::runtime_error "Too many files" only when no int is left). The number is not
// reserved: a FileNumber reserves it.
int GetFreeFileNum();

// One file number held while a file is open; released on destruction or close().
class FileNumber {
public:
    FileNumber() = default;
    // Takes a free number (GetFreeFileNum; throws as it does).
    static FileNumber take();
    ~FileNumber() { close(); }
    FileNumber(FileNumber&& other) noexcept : number_(other.number_) { other.number_ = 0; }
    FileNumber& operator=(FileNumber&& other) noexcept;
    FileNumber(const FileNumber&) = delete;
    FileNumber& operator=(const FileNumber&) = delete;

    int number() const { return number_; }
    bool isOpen() const { return number_ != 0; }
    void close();

private:
    explicit FileNumber(int n) : number_(n) {}
    int number_ = 0;
};

// A length-prefixed string: a little-endian signed 32-bit count, then that many bytes, one per
// character (the bytes stand as they are; the empty string is a count of 0). A count of 0 or less
// reads as the empty string; a count beyond the end of the data reads what is there and leaves the
// reader's overrun() set.
std::string ReadLenString(BinaryReader& in);
void WriteLenString(BinaryWriter& out, const std::string& text);

// The four (two) bytes of x in reverse order: a big-endian file field read little-endian.
std::int32_t SwapBytes32(std::int32_t x);
std::int16_t SwapBytes16(std::int16_t x);
void SwapLong(std::int32_t& a, std::int32_t& b);
void SwapDouble(double& a, double& b);
void SwapByte(std::uint8_t& a, std::uint8_t& b);

// t = now, as a date serial in days (local time).
void StartClock(double& t);
// True while now - t < interval (days).
bool IsClockRunning(double t, double interval);

// Asks the desktop shell to open target (a document or an address); the result is ignored.
void OpenUrl(const std::string& target);

} // namespace model
