#pragma once
// Shows a top-level window at the size it asks for where the screen allows, and otherwise fills
// the screen's available area (what the desktop's panels leave) frame and title bar included, so
// that nothing at its bottom (the status bar) falls off a 768-pixel-high screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace somatrix {

// The frame the window system puts around `window`: measured once it is shown, before that a
// generous estimate of a title bar and borders.
QMargins WindowFrame(const QWidget& window);
// The inner size that fits `wanted` into `area` with `frame` around it.
QSize FittedSize(QSize wanted, const QRect& area, const QMargins& frame);
// Sizes and shows `window` (not yet visible): `wanted` when it fits with its frame into the
// available area of its screen, centred there; maximized (filling that area) when not.
void ShowFitted(QWidget& window, QSize wanted);

}  // namespace somatrix
