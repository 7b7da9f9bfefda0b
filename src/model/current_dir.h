#pragma once
// The working folder: the program folder at start-up, then the folder of the last file opened or
// saved; the initial folder of every file dialog. Kept with its trailing "/".
#include <string>

namespace model {

inline std::string CurrentDir;

} // namespace model
