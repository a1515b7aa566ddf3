#include "components/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "components/tray_callback_window.h"
#include "components/window_messages.h"

namespace components {

namespace {

constexpr int kMaxIcons = 100;

// Every live tray icon of the process with its ID, in the order of creation.
std::vector<std::pair<int, TrayIcon*>>& IconList() {
    static std::vector<std::pair<int, TrayIcon*>> list;
    return list;
}

// The longest prefix of text that fits maxBytes of UTF-8 without cutting a character in half.
QByteArray Utf8Prefix(const QString& text, int maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    qsizetype cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;  // bytes[cut] continues the character that starts before it
    }
    bytes.truncate(cut);
    return bytes;
}

}  // namespace

TrayIcon::TrayIcon(QWidget* owner, NotificationArea& area) : QObject(owner), FOwner(owner), FArea(area) {
    auto& list = IconList();
    if (list.size() >= kMaxIcons) {
        throw ENotifyIconError();
    }
    FIconID = list.empty() ? 1 : list.back().first + 1;
    list.emplace_back(FIconID, this);

    TrayCallbackWindow::Instance(owner);
    FIconData.cbSize = 88;
    FIconData.uCallbackMessage = WM_TRAYNOTIFY;
    FIconData.uID = static_cast<std::uint32_t>(FIconID);
}

TrayIcon::~TrayIcon() {
    if (FRegistered) {
        NotifyIcon(NIM_DELETE);
    }
    auto& list = IconList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const auto& entry) { return entry.first == FIconID; }),
               list.end());
}

TrayIcon* TrayIcon::FindIcon(std::uintptr_t iconID) {
    for (const auto& [id, icon] : IconList()) {
        if (static_cast<std::uintptr_t>(id) == iconID) {
            return icon;
        }
    }
    return nullptr;
}

void TrayIcon::SetAnimateIcons(ImageList* value) {
    FAnimateIcons = value;
    WatchDestruction(value);
}

void TrayIcon::SetAnimateRate(int value) { FAnimateRate = std::max(value, 100); }

void TrayIcon::SetAutoPopup(bool value) {
    FAutoPopup = value;
    ExportedMenuChanged();
}

void TrayIcon::SetEnabled(bool value) {
    FEnabled = value;
    if (!value) {
        FClickPending = false;
    }
    ExportedMenuChanged();
}

void TrayIcon::SetIcon(const QIcon& value) {
    FIcon = value;  // a null icon releases the picture
    IconChanged();
}

void TrayIcon::SetLBPopupMenu(QMenu* value) {
    FLBPopupMenu = value;
    WatchDestruction(value);
}

void TrayIcon::SetRBPopupMenu(QMenu* value) {
    FRBPopupMenu = value;
    WatchDestruction(value);
    ExportedMenuChanged();
}

void TrayIcon::SetTipHelp(const QString& value) {
    const QString tip = QString::fromUtf8(Utf8Prefix(value, kMaxTipBytes));
    if (tip != FTipHelp) {
        FTipHelp = tip;
        IconChanged();
    }
}

void TrayIcon::SetVisible(bool value) {
    if (value != FVisible) {
        FVisible = value && !ShownIconHandle().isNull();
    }
    if (!FReading) {
        if (FVisible) {
            NotifyIcon(NIM_ADD);
        } else if (FRegistered) {
            NotifyIcon(NIM_DELETE);
        }
    }
}

void TrayIcon::ReadState() {
    if (!FReading) {
        FReading = true;
        FTipHelp.clear();
    }
}

void TrayIcon::Loaded() {
    FReading = false;
    NotifyIcon(NIM_ADD);
}

QIcon TrayIcon::ShownIconHandle() const {
    if (!FIcon.isNull()) {
        return FIcon;
    }
    if (FOwner != nullptr) {
        const QIcon formIcon = FOwner->window()->windowIcon();
        if (!formIcon.isNull()) {
            return formIcon;
        }
    }
    return QApplication::windowIcon();
}

QMenu* TrayIcon::ExportedMenu() const { return FEnabled && FAutoPopup ? FRBPopupMenu : nullptr; }

void TrayIcon::IconChanged() {
    if (FRegistered) {
        NotifyIcon(NIM_MODIFY);
    }
}

void TrayIcon::ExportedMenuChanged() {
    // A host that shows the menu itself must hear of it; the other hosts get the same record.
    if (FIconData.hMenu != ExportedMenu()) {
        IconChanged();
    }
}

void TrayIcon::NotifyIcon(std::uint32_t message) {
    FIconData.hIcon = ShownIconHandle();
    const QByteArray tip = FTipHelp.toUtf8();  // at most 62 bytes: the setter cut it
    FIconData.szTip.fill('\0');
    std::memcpy(FIconData.szTip.data(), tip.constData(),
                std::min(static_cast<std::size_t>(tip.size()), FIconData.szTip.size() - 1));
    FIconData.uFlags = FTipHelp.isEmpty() ? (NIF_MESSAGE | NIF_ICON) : (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    FIconData.hMenu = ExportedMenu();

    switch (message) {
        case NIM_ADD:
            // An icon already in the area is not added twice: the area would refuse it.
            if (FVisible && !FRegistered) {
                FIconData.hWnd = TrayCallbackWindow::Instance(FOwner);
                if (!FArea.Add(FIconData)) {
                    throw ENotifyIconError();
                }
                FRegistered = true;
            }
            break;
        case NIM_MODIFY:
            if (!FArea.Modify(FIconData)) {
                throw ENotifyIconError();
            }
            break;
        case NIM_DELETE:
            FArea.Delete(FIconData);  // a failed delete changes nothing for us
            FRegistered = false;
            break;
        default:
            break;
    }
}

void TrayIcon::WatchDestruction(QObject* component) {
    if (component != nullptr) {
        connect(component, &QObject::destroyed, this, &TrayIcon::Notification, Qt::UniqueConnection);
    }
}

void TrayIcon::Notification(QObject* component) {
    if (component == FLBPopupMenu) FLBPopupMenu = nullptr;
    if (component == FRBPopupMenu) FRBPopupMenu = nullptr;
    if (component == FAnimateIcons) FAnimateIcons = nullptr;
}

void TrayIcon::PopupMenuAtCursor(QMenu* TrayIcon::*menu, int x, int y) {
    QPointer<TrayIcon> self = this;
    if (FOwner != nullptr) {
        // The owner's window comes to the front first, so that the menu closes when the user
        // clicks elsewhere; what that brings along is handled before the menu opens.
        FOwner->window()->activateWindow();
        QCoreApplication::processEvents();
        if (self.isNull()) {
            return;  // the icon went away meanwhile
        }
    }
    // Read again: the menu may have been destroyed (and let go) while events were handled.
    // A menu without items shows nothing.
    if (QMenu* shown = this->*menu; shown != nullptr && !shown->isEmpty()) {
        shown->popup(QPoint(x, y));
    }
}

}  // namespace components
