/*
 * Decodes sway's JSON payloads with Qt's JSON classes, which give empty or default values instead
 * of throwing when the text has another shape. The command check turns such values into
 * exceptions, while the output list drops the entries it cannot use.
 */
#include "platform/desktop/wlroots/sway_reply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/desktop/desktop_service.h"

namespace platform {

void CheckCommandReply(const std::string& reply) {
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array();
    // Text that does not parse, JSON that is no array and an empty array all arrive here as an
    // empty list.
    if (results.isEmpty()) throw DesktopUnavailable("sway の応答を読めません: " + reply);
    for (const QJsonValue& result : results) {
        const QJsonObject object = result.toObject();
        // A missing or non-boolean "success" reads as false and so counts as a refusal; the first
        // one ends the check.
        if (!object.value(QStringLiteral("success")).toBool()) {
            throw DesktopUnavailable("sway が壁紙の変更を受け付けません: " +
                                     object.value(QStringLiteral("error")).toString().toStdString());
        }
    }
}

std::vector<SwayOutput> ParseOutputs(const std::string& reply) {
    std::vector<SwayOutput> outputs;
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array();
    for (const QJsonValue& entry : list) {
        const QJsonObject output = entry.toObject();
        const QJsonObject rect = output.value(QStringLiteral("rect")).toObject();
        const QString name = output.value(QStringLiteral("name")).toString();
        if (!output.value(QStringLiteral("active")).toBool() || name.isEmpty()) continue;
        outputs.push_back(
            {name.toStdString(),
             {{rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt()},
              {rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt()}}});
    }
    return outputs;
}

}  // namespace platform
