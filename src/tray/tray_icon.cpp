/*
 * Keeps the icon's state (enabled once created, then hidden or shown) and hands TrayIconData to
 * the StatusArea, with flags set to the parts each call changes. Mouse reports for its own id
 * become calls on the owner: a right release opens the menu, and a double click runs the menu's
 * first item.
 */
#include "tray/tray_icon.h"

#include "res/menus.h"

namespace quillet {
namespace {

constexpr unsigned kAllParts = TrayIconData::kMessage | TrayIconData::kIcon | TrayIconData::kTip;

// At most that many bytes, never ending inside a UTF-8 sequence.
std::string CutTip(const std::string& tip) {
    if (tip.size() <= TrayIconData::kMaxTipBytes) {
        return tip;
    }
    std::size_t end = TrayIconData::kMaxTipBytes;
    // Backs off over UTF-8 continuation bytes (10xxxxxx). For example, if a 3-byte character fills
    // bytes 61–63, bytes 63 and 62 are skipped, 61 is kept, and the 61-byte result drops that
    // character whole.
    while (end > 0 && (static_cast<unsigned char>(tip[end]) & 0xc0) == 0x80) {
        --end;
    }
    return tip.substr(0, end);
}

}  // namespace

bool CTrayIcon::Create(TrayOwner* owner, const std::string& tip, const std::string& icon, int id) {
    if (!owner || !owner->IsLive()) {
        return false;
    }
    m_owner = owner;
    m_data = TrayIconData{id, kAllParts, CutTip(tip), icon};
    // A refused Add leaves the icon disabled, so every later call does nothing.
    m_enabled = m_area.Add(m_data);
    m_hidden = false;
    return m_enabled;
}

bool CTrayIcon::SetIcon(const std::string& icon) {
    if (!m_enabled) {
        return false;
    }
    m_data.flags = TrayIconData::kIcon;
    m_data.icon = icon;
    return m_area.Modify(m_data);
}

void CTrayIcon::HideIcon() {
    if (!m_enabled || m_hidden) {
        return;
    }
    m_data.flags = TrayIconData::kIcon;
    m_area.Delete(m_data);
    m_hidden = true;
}

bool CTrayIcon::ShowIcon() {
    if (!m_enabled || !m_hidden) {
        return false;
    }
    m_data.flags = kAllParts;
    // m_hidden is cleared even when the area refuses; the return value reports the refusal.
    const bool shown = m_area.Add(m_data);
    m_hidden = false;
    return shown;
}

void CTrayIcon::RemoveIcon() {
    if (!m_enabled) {
        return;
    }
    m_data.flags = 0;
    m_area.Delete(m_data);
    m_enabled = false;
}

int CTrayIcon::OnTrayNotification(int iconId, TrayMouse mouse) {
    if (iconId != m_data.id || !m_owner) {
        return 0;
    }
    // Hosts that report only single clicks get the double-click action on a left release.
    if (mouse == TrayMouse::LeftRelease && m_clickActsAsDoubleClick) {
        mouse = TrayMouse::LeftDoubleClick;
    }
    // Other mouse events count as handled but do nothing.
    if (mouse != TrayMouse::RightRelease && mouse != TrayMouse::LeftDoubleClick) {
        return 1;
    }
    const res::Menu* menu = m_owner->LoadMenu(m_data.id);
    if (!menu || menu->items.empty()) {
        return 0;
    }
    m_owner->BringToForeground();
    if (mouse == TrayMouse::RightRelease) {
        m_owner->TrackPopupMenu(*menu);
    } else {
        m_owner->RunCommand(menu->items.front().id);
    }
    return 1;
}

}  // namespace quillet
