#pragma once
// The tray icon's one error: the icon could not be created or put into the notification area.

#include <QCoreApplication>
#include <stdexcept>

namespace components {

class ENotifyIconError : public std::runtime_error {
public:
    ENotifyIconError()
        : std::runtime_error(
              QCoreApplication::translate("components::TrayIcon", "タスクトレイにアイコンを登録できません。")
                  .toStdString()) {}
};

}  // namespace components
