#include "platform/desktop/wlroots/sway_reply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/desktop/desktop_service.h"

namespace platform {

void CheckCommandReply(const std::string& reply) {
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array();
    if (results.isEmpty()) throw DesktopUnavailable("sway の応答を読めません: " + reply);
    for (const QJsonValue& result : results) {
        const QJsonObject object = result.toObject();
        if (!object.value(QStringLiteral("success")).toBool()) {
            throw DesktopUnavailable("sway が壁紙の変更を受け付けません: " +
                                     object.value(QStringLiteral("error")).toString().toStdString());
        }
    }
}

}  // namespace platform
