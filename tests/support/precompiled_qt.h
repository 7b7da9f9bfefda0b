// The precompiled header of the test programs of windows: the shared one, and Qt's widgets and test
// module, which every window suite reaches through the windows' headers.
#pragma once
#include "precompiled.h"

#include <QTest>
#include <QtWidgets>
