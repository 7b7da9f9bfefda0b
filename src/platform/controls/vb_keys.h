#pragma once
// Key codes and shift masks of the key events the windows hand to their handlers: Qt key events
// mapped once to the codes the handlers test (13 Enter, 27 Esc, 33/34 PageUp/PageDown, 35 End,
// 36 Home, 37..40 Left, Up, Right, Down, 45 Insert, 46 Delete, 48..57 digits, 65..90 letters,
// 112.. F1..F12), the shift mask (1 Shift, 2 Ctrl, 4 Alt) and the mouse-button mask.
#include <QKeyEvent>

namespace platform {

// The key code of a Qt key (0 for a key without one).
int vbKeyCode(int qtKey);
int vbShiftMask(Qt::KeyboardModifiers modifiers);
// The button mask of mouse events: 1 left, 2 right, 4 middle.
int vbMouseButtons(Qt::MouseButtons buttons);
// The character code a key press types (its first byte of text; 0 when it types none).
int vbKeyAscii(const QKeyEvent& event);

} // namespace platform
