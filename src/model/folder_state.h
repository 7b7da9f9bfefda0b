#pragma once
// The state of a folder's list of names, for the caches of what a folder holds (its names by letter
// case, the journals an interrupted save left there).
#include <string>

namespace model {

// Device, inode and the time a name last came or went in folder; "" when it cannot be read or changed
// less than a tenth of a second ago (a folder's time moves in steps of the kernel's clock, so a name
// added within the step after a look would leave it as it was).
std::string SettledFolderState(const std::string& folder);

} // namespace model
