/*
 * Keeps windows on screen. ScreenIndexFor picks the screen area that overlaps a rectangle most, or
 * else the nearest one, and AvailableAreaFor applies that to the live screens. FittedInto shrinks
 * and moves a rectangle into an area. DefaultFrameRect and PlaceBeside compute first placements.
 * FitOnScreen combines these for a widget, frame included.
 */
#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace quillet {

QRect FittedInto(const QRect& window, const QRect& area) {
    if (area.isEmpty()) {
        return window;
    }
    // Shrinking first keeps each clamp's low bound at or below its high bound. In an area spanning
    // x 0 to 1919, a window 500 wide at x 1700 moves to x 1420.
    QRect fitted(window.topLeft(), window.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

QRect DefaultFrameRect(const QRect& available) {
    // An available area of 1920 by 1040 gives 1280 by 693, centred in it.
    QRect rect(QPoint(), QSize(available.width() * 2 / 3, available.height() * 2 / 3));
    rect.moveCenter(available.center());
    return rect;
}

int ScreenIndexFor(const QRect& window, std::span<const QRect> screens) {
    int best = -1;
    qint64 bestOverlap = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens[i].intersected(window);
        // A screen that misses the window gives an empty intersection with area 0, which never
        // beats the starting 0. On equal overlaps the earlier screen is kept.
        const qint64 area = static_cast<qint64>(overlap.width()) * overlap.height();
        if (area > bestOverlap) {
            best = static_cast<int>(i);
            bestOverlap = area;
        }
    }
    if (best >= 0) {
        return best;
    }
    // The gap between the rectangles along each axis, squared.
    qint64 bestDistance = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QRect& screen = screens[i];
        // QRect's right() is its last pixel. A window starting at x 2000, beside a screen ending
        // at 1919, is 81 away.
        const qint64 dx = std::max({0, screen.left() - window.right(), window.left() - screen.right()});
        const qint64 dy = std::max({0, screen.top() - window.bottom(), window.top() - screen.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

QRect AvailableAreaFor(const QRect& window) {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    const int index = ScreenIndexFor(window, areas);
    // With no screens the area is empty, and FittedInto then returns the window unchanged.
    return index >= 0 ? areas[static_cast<std::size_t>(index)] : QRect();
}

QRect PlaceBeside(const QRect& anchor, QSize size, const QRect& area) {
    constexpr int kGap = 4;
    constexpr int kBelowMenus = 80;
    QRect placed(QPoint(anchor.right() + 1 + kGap, anchor.top()), size);
    // No room on the anchor's right, so try its left side.
    if (placed.right() > area.right()) {
        placed.moveRight(anchor.left() - 1 - kGap);
    }
    if (placed.left() < area.left()) {
        // Neither side fits, so go inside the anchor, against its right edge and lower down.
        placed.moveTopRight(QPoint(anchor.right() - kGap, anchor.top() + kBelowMenus));
    }
    return FittedInto(placed, area);
}

void FitOnScreen(QWidget& window) {
    // Before the window manager has framed the window its frame is unknown: leave room for a title bar.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // Equal rectangles mean the frame is not known yet. Fixed margins then stand in for the
    // borders and a title bar.
    const QMargins decoration = frame == client
                                    ? QMargins(4, 30, 4, 4)
                                    : QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                               frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect outer = client.marginsAdded(decoration);
    // The whole framed rectangle is fitted, and the margins are then removed again to get the
    // client rectangle to set.
    const QRect fitted = FittedInto(outer, AvailableAreaFor(outer)).marginsRemoved(decoration);
    // The geometry is set only when the fit actually moved or shrank the window.
    if (fitted != client) {
        window.setGeometry(fitted);
    }
}

}  // namespace quillet
