#pragma once
// Qt's widgets and the standard library parts every window uses, compiled once for the Qt files of all
// the libraries (CMake's precompiled header; cmake/VexilFolder.cmake). The Qt-free files of a library
// compile without it, so an engine that used Qt would not compile at all.
#include <QtWidgets>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
