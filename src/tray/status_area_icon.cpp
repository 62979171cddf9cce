/*
 * Puts the program's icon in the desktop's status area through one QSystemTrayIcon, and turns its
 * activations into TrayMouse reports on the notified signal, tagged with the id last applied. Add,
 * Modify and Delete only copy the picture and tip from the data and record whether the icon is
 * wanted. The real show or hide is queued for the event loop, and an icon without a picture is
 * never shown.
 */
#include "tray/status_area_icon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quillet {

StatusAreaIcon::StatusAreaIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
    // Qt's Context activation (the right button) goes out as a right-button release, which
    // CTrayIcon takes as the request for the menu. Unknown reports nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
            case QSystemTrayIcon::Context:
                emit notified(m_id, TrayMouse::RightRelease);
                break;
            case QSystemTrayIcon::DoubleClick:
                emit notified(m_id, TrayMouse::LeftDoubleClick);
                break;
            case QSystemTrayIcon::Trigger:
                emit notified(m_id, TrayMouse::LeftRelease);
                break;
            case QSystemTrayIcon::MiddleClick:
                emit notified(m_id, TrayMouse::MiddleRelease);
                break;
            case QSystemTrayIcon::Unknown:
                break;
        }
    });
}

StatusAreaIcon::~StatusAreaIcon() = default;

bool StatusAreaIcon::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void StatusAreaIcon::Apply(const TrayIconData& data) {
    m_id = data.id;
    if (data.flags & TrayIconData::kIcon) {
        // An empty name clears the picture, and an icon without a picture stays hidden.
        m_icon->setIcon(data.icon.empty() ? QIcon() : QIcon(QString::fromStdString(data.icon)));
    }
    if (data.flags & TrayIconData::kTip) {
        m_icon->setToolTip(QString::fromStdString(data.tip));
    }
}

bool StatusAreaIcon::Add(const TrayIconData& data) {
    Apply(data);
    ShowLater(true);
    return true;
}

bool StatusAreaIcon::Delete(const TrayIconData&) {
    ShowLater(false);
    return true;
}

bool StatusAreaIcon::Modify(const TrayIconData& data) {
    Apply(data);
    // Keeps the current wish to be shown or hidden, so giving a picture to a wanted icon makes it
    // appear.
    ShowLater(m_wantShown);
    return true;
}

void StatusAreaIcon::ShowLater(bool shown) {
    m_wantShown = shown;
    // Created and hidden again at start-up before the loop runs: the status area never sees it flash.
    QTimer::singleShot(0, this, [this] { m_icon->setVisible(m_wantShown && !m_icon->icon().isNull()); });
}

// Reports the wish, not the desktop: it can be true before the queued setVisible has run.
bool StatusAreaIcon::Shown() const { return m_wantShown && !m_icon->icon().isNull(); }

bool StatusAreaIcon::HostSpeaksStatusNotifier() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    // Returns false without a session bus or a registered watcher.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher).value()) {
        return false;
    }
    QDBusInterface properties(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return properties.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace quillet
