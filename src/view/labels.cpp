#include "view/labels.h"

namespace view {

void ClearLabels() {}
void SetLabelFont(int, long, const std::string&, bool, bool, bool, int, long) {}
void DrawRotatedText(long, long, const std::string&, std::uint8_t, std::uint8_t, bool, bool,
                     const std::string&, double) {}
void DrawEdgeCoordinates(std::uint8_t, std::uint8_t, bool, bool, const std::string&) {}
void DrawPointLabelText(long, double, double, double, const std::string&) {}
void DrawPolygonLabelText(long, double, double, double, const std::string&) {}
void DrawLineLabelText(long, double, double, double, double, const std::string&) {}
void DrawPointLabels(long, long) {}
void DrawLineLabels(long, long) {}
void DrawPolygonLabels(long, long) {}
std::string GetLabelText(long, long) {
    return {};
}
long GetUniqueClassIndex(long, long) {
    return 0;
}
double LabelSizeForScale(long) {
    return 0;
}
void beginFeatureRecord(long, long) {}
void endFeatureRecord() {}

} // namespace view
