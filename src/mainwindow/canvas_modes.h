#pragma once
// The canvas modes (the view record's ViewAction) of the map's tools.
namespace mainwindow {

constexpr int ModeZoomIn = 2;
constexpr int ModeZoomOut = 3;
constexpr int ModePan = 4;
constexpr int ModeSelectBox = 7;
constexpr int ModeIdentify = 8;
constexpr int ModeHyperLink = 9;
constexpr int ModeMeasure = 10;
constexpr int ModeEditFeature = 11;
constexpr int ModeCreateFeature = 12;
// The edit tool's hover states: inside a feature, on one of its segments, on one of its vertices.
constexpr int ModeInsideFeature = 13;
constexpr int ModeOnSegment = 14;
constexpr int ModeOnVertex = 15;
constexpr int ModeNetworkPick = 16;

} // namespace mainwindow
