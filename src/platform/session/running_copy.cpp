/*
 * Lets a later start bring up the window of the copy already running. ShowRequests is the
 * listening end: it takes the name on the session bus and also opens a local socket, and a request
 * on either way ends in showRequested. AskRunningCopyToShow is the asking end: it tries the bus
 * first, then the socket, where the line "show" is answered by the line "ok". Both ends must agree
 * on the service name, the object path and these two lines.
 */
#include "platform/session/running_copy.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariantMap>

#include "platform/session/application_id.h"

namespace platform {

namespace {

// The limit holds for one wait, not the whole request: a silent bus call and then a slow socket
// can add up to several times this.
constexpr int kAnswerMs = 500;  // a copy that does not answer by then is not worth waiting for
// The newline belongs to the message: both ends wait for a full line and compare it with its
// newline.
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("ok\n");

QString ServiceName() { return QString::fromLatin1(kApplicationId); }

// "/org/kelvane/Kelvane" for "org.kelvane.Kelvane".
QString ObjectPath() {
    return QStringLiteral("/") + ServiceName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

// The part of org.freedesktop.Application that a later start uses: Activate shows the window.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ShowRequests* requests)
        : QDBusAbstractAdaptor(requests), requests_(requests) {}

public slots:
    void Activate(const QVariantMap& /*platformData*/) { emit requests_->showRequested(); }

private:
    ShowRequests* requests_;
};

}  // namespace

ShowRequests::ShowRequests(const std::string& socketPath, QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The adaptor is a child of this object, which deletes it; registerObject exports an
        // object's adaptors by default.
        new ApplicationAdaptor(this);
        // The object comes before the name, so a caller that sees the name finds the object behind
        // it.
        onBus_ = bus.registerObject(ObjectPath(), this) && bus.registerService(ServiceName());
    }

    server_ = std::make_unique<QLocalServer>();
    const QString path = QString::fromStdString(socketPath);
    // Only the holder of the single-instance lock listens, so a socket left by a copy that died
    // is stale and can go.
    QLocalServer::removeServer(path);
    // Must be set before listen, which creates the socket with these rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(path)) {
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            // One newConnection may stand for several waiting clients.
            while (QLocalSocket* client = server_->nextPendingConnection()) {
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    // A request that arrives in pieces stays buffered until its newline comes.
                    if (!client->canReadLine()) return;
                    if (client->readLine() == kShowRequest) {
                        // Answered before the signal, so slow work in a slot cannot make the
                        // caller give up.
                        client->write(kShown);
                        client->flush();
                        emit showRequested();
                    }
                    client->disconnectFromServer();
                });
            }
        });
    }
}

ShowRequests::~ShowRequests() = default;

bool AskRunningCopyToShow(const std::string& socketPath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr &&
        bus.interface()->isServiceRegistered(ServiceName())) {
        QDBusMessage call = QDBusMessage::createMethodCall(ServiceName(), ObjectPath(),
                                                           QStringLiteral("org.freedesktop.Application"),
                                                           QStringLiteral("Activate"));
        call << QVariantMap();
        // An error or a timeout here falls through to the socket.
        if (bus.call(call, QDBus::Block, kAnswerMs).type() == QDBusMessage::ReplyMessage) return true;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kAnswerMs)) return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    }
    return socket.readLine() == kShown;
}

}  // namespace platform

#include "running_copy.moc"
