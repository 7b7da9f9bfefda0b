#pragma once
// What the Edit menu's handlers share: the two-step tools' numbers and states in
// MapViewState.EditVertexState, and the layer words of their log and command lines.
#include <cstdint>
#include <string>

namespace mainwindow {

// The two-step tools: the row of EditVertexState, and one less than the rubber line each draws.
inline constexpr int DivideTool = 0;
inline constexpr int CombineTool = 1;
inline constexpr int RotateScaleTool = 2;

// What a tool's menu item does next.
inline constexpr std::uint8_t ToolStart = 0;
inline constexpr std::uint8_t ToolStop = 1;
inline constexpr std::uint8_t ToolComplete = 2;

bool ToolArmed(int tool);
std::uint8_t& ToolMenuState(int tool);

// The layer's display name ("" for no layer), and its path as command lines quote it.
std::string EditLayerName(long layer);
std::string EditLayerPath(long layer);

} // namespace mainwindow
