/*
 * Shows a frameless, always-on-top splash picture centred on the primary screen. It stays until a
 * timer runs out or the user presses a key or mouse button anywhere in the application. The
 * picture is an SVG rendered once on white with the version drawn on it, then painted as is.
 * Dismiss emits dismissed and closes the window, which deletes itself on close.
 */
#include "shell/splash_window.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace quillet {

constexpr int kSplashMilliseconds = 750;

QPixmap SplashWindow::Picture() {
    QSvgRenderer renderer(QStringLiteral(":/images/splash.svg"));
    QPixmap picture(renderer.defaultSize());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    // The version, small in the lower right corner: the same number as About, --version and the package.
    QFont font = painter.font();
    // One twenty-fourth of the picture's height, but never below 9 pixels: a 240-pixel-high
    // picture gets 10.
    font.setPixelSize(std::max(9, picture.height() / 24));
    painter.setFont(font);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.drawText(picture.rect().adjusted(0, 0, -6, -4), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Version " QUILLET_VERSION));
    return picture;
}

SplashWindow::SplashWindow(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(Picture()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.size());
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QTimer::singleShot(kSplashMilliseconds, this, &SplashWindow::Dismiss);
    // Installed on the application, so input meant for any window is seen, not only input for the
    // splash.
    qApp->installEventFilter(this);
}

SplashWindow::~SplashWindow() { qApp->removeEventFilter(this); }

bool SplashWindow::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            Dismiss();
            // The press is consumed, so the key or click that dismisses the splash does not also
            // reach the window beneath.
            return true;
        default:
            return false;
    }
}

void SplashWindow::paintEvent(QPaintEvent*) { QPainter(this).drawPixmap(0, 0, m_picture); }

void SplashWindow::Dismiss() {
    // Removed here as well as in the destructor, so input after dismissal is not swallowed while
    // deletion is still pending.
    qApp->removeEventFilter(this);
    emit dismissed();
    close();
}

}  // namespace quillet
