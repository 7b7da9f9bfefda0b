#pragma once
// The coordinate-system lists of the coordinate windows: the combo adaptor and the refill that
// keeps a list's position live in the view, which the layer properties' map window shares.
#include "view/combo_list_qt.h"

namespace coords {

using view::QtComboList;
using view::refillSystemList;

} // namespace coords
