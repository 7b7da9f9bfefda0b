#pragma once
// Side files that travel with a layer (its .cpg, .prj, an image's world file) come with a stranger's
// folder or archive as readily as the layer does, and such a folder can hold a FIFO, a device or a
// link to /dev/stdin under the side file's name: opening one of those waits for a writer or reads the
// terminal, which would freeze the program for good. A side file is read only when it is a regular
// file of bounded size; otherwise the caller takes its default.
#include <cstddef>
#include <string>

namespace model {

enum class SideFileRead {
    Read,       // bytes hold the whole file
    Missing,    // no file of that name (no notice)
    NotRegular, // a FIFO, device, socket or folder: never opened
    TooLarge,   // more than the caller's bound
    Unreadable, // a regular file that could not be read (permissions, I/O error)
};

// Reads the whole of path into bytes (emptied first) when it is a regular file (links followed) of
// at most maxBytes bytes. For any outcome but Read and Missing the message log says once per path
// and outcome that the file was not read and the default is used.
SideFileRead ReadSideFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Forgets which side files were reported (start-up state; ClearFileServices calls it).
void ClearSideFileNotices();

} // namespace model
