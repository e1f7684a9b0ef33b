#include "ui/shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace somatrix {

namespace {

const QScreen* ScreenOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QMargins WindowFrame(const QWidget& window) {
    if (window.isVisible()) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    }
    // Desktops draw title bars of 20 to 30 pixels and borders of a few; the style's own figure
    // is only a hint, so the larger of it and a common one is taken.
    const int title = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 30);
    return {4, title + 4, 4, 4};
}

QSize FittedSize(QSize wanted, const QRect& area, const QMargins& frame) {
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

void ShowFitted(QWidget& window, QSize wanted) {
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr) {
        window.resize(wanted);
        window.show();
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = WindowFrame(window);
    const QSize size = FittedSize(wanted, area, frame);
    const QSize outer = size.grownBy(frame);
    // move() places the frame's corner.
    window.resize(size);
    window.move(area.left() + (area.width() - outer.width()) / 2,
                area.top() + (area.height() - outer.height()) / 2);
    if (size == wanted) {
        window.show();
    } else {
        // The window manager knows its frame exactly; the size above is what "restore" returns
        // to.
        window.showMaximized();
    }
}

}  // namespace somatrix
