#pragma once
// The two walks the operations on selected features share. One layer with progress: the layer
// marked busy with its function name for the walk, the bar over records 1..n (n read at the start,
// so features appended during the walk are not visited), a yield after each record and a stop at
// CheckLayerStop; the bar ends on the last record reached and the closing step runs unless the
// layer was closed meanwhile. Every visible layer: layers 1..LayerCount that are visible and
// loaded, a busy one skipped with CheckLayerBusy's notice, each one's stop request cleared before
// its step, and the walk ended after a layer whose stop was requested.
#include "model/progress_panel.h"

#include <functional>
#include <string>

namespace editing {

// A layer slot with loaded data (shapes or an image).
bool isLoadedLayer(long layer);
void forEachVisibleLayer(const std::function<void(long)>& step);
void progressWalk(long layer, model::ProgressPanel* window, const std::string& busyName,
                  const std::string& text, const std::function<void(long)>& step,
                  const std::function<void()>& closing);

} // namespace editing
