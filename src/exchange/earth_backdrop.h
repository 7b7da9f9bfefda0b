#pragma once
// The Google Earth backdrop of the map: while the map follows Google Earth, every screen drawing of
// the map first flies Google Earth to the map's centre at a height that matches the map scale, waits
// until its view has settled, and copies Google Earth's picture into the map's drawing picture,
// stretched to where Google Earth's view bounds fall on the map. The layers are drawn over it.
//
// Constants: altitude MapScale / 16 (metres); Google Earth counts as ready from 75 per cent of its
// streaming progress; each wait ends after 0.001 day, the whole backdrop after twice that; Google
// Earth's picture covers its view bounds less 4.55 per cent of their span on each side; the view has
// settled after 15 passes in a row without change, and the passes end after 150 that changed.
//
// A failed call drops the link (not connected, not synchronised, the Synchronize item unticked) and
// the map is drawn without a backdrop. The main window takes no input while Google Earth is driven,
// and is enabled again on every path.
#include "view/drawing_pass.h"

namespace exchange {

inline constexpr double BackdropAltitudeDivisor = 16;
inline constexpr long BackdropReadyPercent = 75;
inline constexpr double BackdropWaitDays = 0.001;
inline constexpr double BackdropInset = 0.0455;
inline constexpr int BackdropStablePasses = 15;
inline constexpr int BackdropChangingPasses = 150;

class GoogleEarthBackdrop final : public view::MapBackdrop {
public:
    void DrawGoogleEarthBackdrop() override;
    // The passes of the last backdrop (tests).
    int LastPasses = 0;
};

} // namespace exchange
