#pragma once
// The screen measures of the running application: the primary screen's logical dots per inch.
#include "view/screen_metrics.h"

namespace view {

class QtScreenMetrics final : public ScreenMetrics {
public:
    double dpiX() const override;
    double dpiY() const override;
    long screenWidth() const override;
    long screenHeight() const override;
};

} // namespace view
