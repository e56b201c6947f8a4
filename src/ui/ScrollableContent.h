#pragma once

class QLayoutItem;
class QScrollArea;
class QWidget;

// Puts what a window shows into a scroll area that fills the window, so that on a small screen
// the window can be made smaller than its fields and they are scrolled instead of cut off. The
// window's layout moves into the scroll area with its controls (names, tab order and buddies stay
// as they were); `keepBelow`, an item of that layout such as the row of OK and Cancel, stays
// outside, under the scroll area, always in view. The window's first size is what it would have
// been without the scroll area.
QScrollArea* MakeContentScrollable(QWidget* window, QLayoutItem* keepBelow = nullptr);
