#pragma once
// A folder of this user's alone (mkdtemp: mode 0700, a name nobody made first) beside a file about to
// be written, for the picture encoders and copies that can only write by a file's name. The folder is
// held by its descriptor from the moment it is made, and its files are named through that descriptor
// (/proc/self/fd/N/...): another user who may rename in the folder beside it can swap the folder's
// name for a link, but never lead a write elsewhere. It goes with whatever it still holds.
#include <string>

namespace model {

class PrivateWorkFolder {
public:
    // A new folder in the folder of beside; failed (the cause noted) when none could be made.
    explicit PrivateWorkFolder(const std::string& beside);
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

    bool made() const { return fd_ >= 0; }
    // The file name in the folder, as a path through the folder's descriptor; "" when no folder
    // could be made.
    std::string file(const std::string& name) const;

private:
    std::string path_;
    int fd_ = -1;
};

// Removes from folder the work folders of this user's that no process holds any more (a Save As killed
// while it encoded a picture): a folder "qvx" + six characters, this user's, mode 0700, not locked by
// the process that made it; only its regular files go with it. Returns how many were removed.
int RemoveAbandonedWorkFolders(const std::string& folder);

// Gives the regular file at path (a file of a PrivateWorkFolder) the mode of a new file of the user's
// (NewFileMode), on a descriptor that does not follow a link.
void GiveNewFileMode(const std::string& path);

} // namespace model
