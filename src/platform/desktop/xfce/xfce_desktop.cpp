/*
 * Reads and writes the wallpaper through blocking D-Bus calls to xfconf, fetching the backdrop
 * tree afresh for each read. A write goes to many workspaces, the picture before its style, while
 * a read answers from a single workspace picked by the order of monitors_. A style pair that is
 * written stays in written_ until a picture is applied with it, or until another program changes
 * the style shown. The snapshot in seen_ ties writes and notices together: a write refreshes it
 * before returning, so the signals it causes later compare equal in Changed and are dropped.
 */
#include "platform/desktop/xfce/xfce_desktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <stdexcept>

#include "platform/desktop/wallpaper_styles.h"

namespace platform {
namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kPath = QStringLiteral("/org/xfce/Xfconf");
const QString kInterface = QStringLiteral("org.xfce.Xfconf");
const QString kChannel = QStringLiteral("xfce4-desktop");
const QString kBackdrop = QStringLiteral("/backdrop");
const QString kImage = QStringLiteral("/last-image");
const QString kStyle = QStringLiteral("/image-style");

// The properties of one workspace of one monitor: /backdrop/screen0/monitorHDMI-1/workspace0/…
const QRegularExpression kWorkspaceProperty(
    QStringLiteral("^(/backdrop/screen\\d+/monitor([^/]+)/workspace\\d+)/(last-image|image-style)$"));

QDBusMessage Call(const QString& method, const QVariantList& arguments) {
    // Blocks until the reply is there. A failure comes back as an ErrorMessage reply and not as an
    // exception, so each caller has to look at the reply's type.
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// An empty channel answers with an error of its own; it holds no backdrop yet.
bool NothingThere(const QDBusMessage& reply) {
    // Only the end of the error name is compared, so whatever prefix stands before it does not
    // matter.
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName().endsWith(QStringLiteral("PropertyNotFound")) ||
            reply.errorName().endsWith(QStringLiteral("ChannelNotFound")));
}

// Cuts the last part off a picture or style property: ".../monitorHDMI-1/workspace0/last-image"
// gives ".../monitorHDMI-1/workspace0". Any other property gives an empty string, which callers
// take as the sign to skip it.
QString Workspace(const QString& property) {
    QRegularExpressionMatch match = kWorkspaceProperty.match(property);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString MonitorOf(const QString& workspace) {
    // 8 is the length of "/monitor". In "/backdrop/screen0/monitorHDMI-1/workspace0" that text
    // begins at 17, so the name starts at 25 and ends before the last '/' at 31: six characters,
    // "HDMI-1". The argument must be a result of Workspace, since a path without "/monitor" would
    // give a meaningless start.
    const int start = workspace.indexOf(QStringLiteral("/monitor")) + 8;
    return workspace.mid(start, workspace.lastIndexOf('/') - start);
}

// A monitor's name becomes one part of a property path: it may not be empty or hold a '/'.
bool FitsPropertyPath(const QString& monitor) {
    // The trimmed comparison also refuses names with white space at either end, such as " DP-1".
    return !monitor.isEmpty() && !monitor.contains('/') && monitor.trimmed() == monitor;
}

// Only what Kelvane shows: the picture and the style of each workspace.
QVariantMap Shown(const QVariantMap& backdrops) {
    QVariantMap shown;
    for (auto it = backdrops.begin(); it != backdrops.end(); ++it) {
        if (!Workspace(it.key()).isEmpty()) shown.insert(it.key(), it.value());
    }
    return shown;
}

// Expects an array of variants holding red, green and blue as fractions of 1; a fourth value is
// read but not used. Gives nothing when the property is missing, is no D-Bus argument or has fewer
// than three channels.
std::optional<imaging::Rgb> ColourOf(const QVariant& rgba) {
    if (!rgba.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = rgba.value<QDBusArgument>();
    std::vector<double> channels;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant channel;
        argument >> channel;
        channels.push_back(channel.variant().toDouble());
    }
    argument.endArray();
    if (channels.size() < 3) return std::nullopt;
    auto byte = [](double value) {
        // Clamping comes first so that the result fits a byte; adding 0.5 rounds to the nearest:
        // 0.5 becomes 127.5, then 128.
        return static_cast<std::uint8_t>(std::clamp(value, 0.0, 1.0) * 255 + 0.5);
    };
    return imaging::Rgb{byte(channels[0]), byte(channels[1]), byte(channels[2])};
}

}  // namespace

XfceDesktop::XfceDesktop(QStringList monitors) : monitors_(std::move(monitors)) {
    if (!QDBusConnection::sessionBus().isConnected())
        throw DesktopUnavailable("XFCE の設定サービス (xfconf) に届くセッションバスがありません");
    const QDBusMessage reply = Call(QStringLiteral("GetAllProperties"), {kChannel, kBackdrop});
    // An empty channel is accepted, because the first apply creates the properties; any other
    // error means xfconf cannot be used.
    if (reply.type() == QDBusMessage::ErrorMessage && !NothingThere(reply)) {
        throw DesktopUnavailable("XFCE の設定サービス (xfconf) が応答しません: " +
                                 reply.errorMessage().toStdString());
    }
    // Qt can list screens only when a QGuiApplication exists. Without one, and with no names
    // given, monitors_ stays empty and only workspaces already in xfconf can be written.
    if (monitors_.isEmpty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens()) monitors_.push_back(screen->name());
        if (const QScreen* primary = QGuiApplication::primaryScreen();
            primary && monitors_.contains(primary->name()))
            monitors_.move(monitors_.indexOf(primary->name()), 0);
    }
    // Subscribing comes before the first snapshot: a change made between the two is then already
    // in seen_, whereas in the opposite order it would go unnoticed.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("PropertyChanged"), this,
                SLOT(PropertyChanged(QString, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("PropertyRemoved"), this,
                SLOT(PropertyRemoved(QString, QString)));
    seen_ = Shown(Backdrops());
}

XfceDesktop::~XfceDesktop() = default;

void XfceDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    // A value that written_ takes is only held here; nothing is sent to xfconf until a picture is
    // written.
    if (written_.Write(name, value)) return;
    if (name == kWallpaperName) {
        if (value == kNoWallpaper) {
            ShowNoPicture();
        } else {
            ShowPicture(value);
        }
        // The signals of these writes are delivered by the event loop, after this function has
        // returned, so they find seen_ already up to date.
        seen_ = Shown(Backdrops());
    }
}

std::string XfceDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name != kWallpaperName) return ReadIntegerAsString(name, defaultValue);
    const QVariantMap backdrops = Backdrops();
    const QString workspace = ShownWorkspace(backdrops);
    if (workspace.isEmpty()) return defaultValue;
    const QVariant style = backdrops.value(workspace + kStyle);
    // The style has to be tested before the picture: ShowNoPicture leaves last-image in place, so
    // the old path would otherwise be read back as the wallpaper.
    if (style.isValid() && style.toInt() == NoPictureStyle().xfceImageStyle) return kNoWallpaper;
    const std::string image = backdrops.value(workspace + kImage).toString().toStdString();
    return image.empty() ? defaultValue : image;
}

int XfceDesktop::ReadDesktopInteger(const std::string& name) {
    const QVariantMap backdrops = Backdrops();
    // With no workspace the key is just "/image-style", which is not in the map, so the default
    // StylePair is used.
    const QVariant style = backdrops.value(ShownWorkspace(backdrops) + kStyle);
    const StylePair shown = style.isValid() ? PairForXfceImageStyle(style.toInt()) : StylePair{};
    return written_.Read(name, shown);
}

void XfceDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    WriteDesktopValue(kWallpaperName, HandedOverWallpaper(bmpPath));
    // Listeners are told here because the echo from xfconf will match seen_ and raise no notice.
    NotifyListeners();
}

void XfceDesktop::SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) {
    if (wallpapers.empty()) return;
    // Every name is checked before the first write, so an unusable one leaves all monitors as they
    // were.
    for (const MonitorWallpaper& wallpaper : wallpapers) {
        if (!FitsPropertyPath(QString::fromStdString(wallpaper.monitor.name)))
            throw std::runtime_error("XFCE の設定にモニター「" + wallpaper.monitor.name +
                                     "」の名前は使えません");
    }
    const QVariantMap backdrops = Backdrops();
    const int imageStyle = MonitorSizedStyle().xfceImageStyle;
    QString primary;
    for (const MonitorWallpaper& wallpaper : wallpapers) {
        const QString monitor = QString::fromStdString(wallpaper.monitor.name);
        // The first monitor stands in until one marked primary replaces it: with DP-1 unmarked and
        // then HDMI-1 marked, the result is HDMI-1.
        if (wallpaper.monitor.primary || primary.isEmpty()) primary = monitor;
        // Every workspace the monitor has (xfdesktop may keep one per workspace), else workspace 0.
        QStringList workspaces;
        for (auto it = backdrops.begin(); it != backdrops.end(); ++it) {
            const QString workspace = Workspace(it.key());
            // A workspace turns up once for its picture and once for its style, hence the test for
            // duplicates.
            if (!workspace.isEmpty() && MonitorOf(workspace) == monitor && !workspaces.contains(workspace))
                workspaces.push_back(workspace);
        }
        if (workspaces.isEmpty())
            workspaces.push_back(QStringLiteral("/backdrop/screen0/monitor%1/workspace0").arg(monitor));
        for (const QString& workspace : workspaces) {
            SetProperty(workspace + kImage, QString::fromStdString(wallpaper.bmpPath));
            SetProperty(workspace + kStyle, imageStyle);
        }
    }
    // Moving the primary monitor to the front makes ShownWorkspace read its picture back; a name
    // not yet in the list is added by the same step.
    monitors_.removeAll(primary);
    monitors_.prepend(primary);
    seen_ = Shown(Backdrops());
    NotifyListeners();
}

imaging::Rgb XfceDesktop::DesktopColour() {
    const QVariantMap backdrops = Backdrops();
    const QString workspace = ShownWorkspace(backdrops);
    if (workspace.isEmpty()) return kDefaultDesktopColour;
    // Fetched on each call, since seen_ leaves out /rgba1; a change of the colour alone therefore
    // raises no notice.
    return ColourOf(backdrops.value(workspace + QStringLiteral("/rgba1"))).value_or(kDefaultDesktopColour);
}

void XfceDesktop::PropertyChanged(const QString& channel, const QString& property) {
    if (channel == kChannel && property.startsWith(kBackdrop)) Changed();
}

void XfceDesktop::PropertyRemoved(const QString& channel, const QString& property) {
    if (channel == kChannel && property.startsWith(kBackdrop)) Changed();
}

QVariantMap XfceDesktop::Backdrops() const {
    const QDBusMessage reply = Call(QStringLiteral("GetAllProperties"), {kChannel, kBackdrop});
    // A failed call gives the same empty map as an empty channel, so readers fall back to their
    // defaults.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

// Includes the workspaces of monitors that xfconf knows but that are not in monitors_, so those
// get the picture too.
QStringList XfceDesktop::TargetWorkspaces() const {
    QStringList workspaces;
    QStringList monitorsWithBackdrop;
    const QVariantMap backdrops = Backdrops();
    for (auto it = backdrops.begin(); it != backdrops.end(); ++it) {
        const QString workspace = Workspace(it.key());
        if (workspace.isEmpty() || workspaces.contains(workspace)) continue;
        workspaces.push_back(workspace);
        monitorsWithBackdrop.push_back(MonitorOf(workspace));
    }
    // A connected monitor with no backdrop of its own yet: xfdesktop shows workspace 0 on it.
    for (const QString& monitor : monitors_) {
        if (!monitorsWithBackdrop.contains(monitor))
            workspaces.push_back(QStringLiteral("/backdrop/screen0/monitor%1/workspace0").arg(monitor));
    }
    return workspaces;
}

QString XfceDesktop::ShownWorkspace(const QVariantMap& backdrops) const {
    // The first connected monitor's first workspace in key order, else the first workspace at all.
    QString shown;
    // The rank is the position in monitors_, and unlisted monitors share the rank just past its
    // end. With monitors_ {HDMI-1, DP-1}, the DP-1 keys come first in the map and take rank 1,
    // then HDMI-1 replaces them with rank 0. The strict comparison keeps the first workspace among
    // equals, and the isEmpty test lets an unlisted monitor win when nothing else is there.
    qsizetype shownRank = monitors_.size();
    for (auto it = backdrops.begin(); it != backdrops.end(); ++it) {
        const QString workspace = Workspace(it.key());
        if (workspace.isEmpty()) continue;
        qsizetype rank = monitors_.indexOf(MonitorOf(workspace));
        if (rank < 0) rank = monitors_.size();
        if (shown.isEmpty() || rank < shownRank) {
            shown = workspace;
            shownRank = rank;
        }
    }
    return shown;
}

void XfceDesktop::SetProperty(const QString& property, const QVariant& value) {
    // The QDBusVariant wrapper sends the value as a D-Bus variant; without it a bare string or
    // integer would go out, giving the call another signature.
    const QDBusMessage reply =
        Call(QStringLiteral("SetProperty"), {kChannel, property, QVariant::fromValue(QDBusVariant(value))});
    // Throwing ends the caller's loop over workspaces; properties written before the failure keep
    // their new values.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw std::runtime_error("XFCE のデスクトップ設定 " + property.toStdString() +
                                 " を書き込めません: " + reply.errorMessage().toStdString());
    }
}

// The picture in the style pair last written (the one shown when none was written).
void XfceDesktop::ShowPicture(const std::string& path) {
    const int imageStyle = StyleForPair(ReadStylePair()).xfceImageStyle;
    const QStringList workspaces = TargetWorkspaces();
    if (workspaces.isEmpty())
        throw std::runtime_error("XFCE の壁紙を設定できません: 接続されたモニターが見つかりません");
    for (const QString& workspace : workspaces) {
        SetProperty(workspace + kImage, QString::fromStdString(path));
        // Written even when only the picture is new, because an earlier ShowNoPicture may have
        // left the no-picture style here.
        SetProperty(workspace + kStyle, imageStyle);
    }
}

void XfceDesktop::ShowNoPicture() {
    // Only the style changes and last-image is kept. With no target workspace this does nothing,
    // unlike ShowPicture, which throws.
    for (const QString& workspace : TargetWorkspaces())
        SetProperty(workspace + kStyle, NoPictureStyle().xfceImageStyle);
}

void XfceDesktop::Changed() {
    QVariantMap now = Shown(Backdrops());
    if (now == seen_) return;  // the echo of our own write, or a property we do not show
    const QString workspace = ShownWorkspace(now);
    // Both maps are asked for the workspace shown now. If it was absent from seen_, its old style
    // is an invalid QVariant, so a new workspace with a style also counts as a change of style.
    if (now.value(workspace + kStyle) != seen_.value(workspace + kStyle)) {
        // Another program chose the style: what we wrote no longer holds.
        written_.Forget();
    }
    // Stored before the notice, so that a listener that writes in response starts from the current
    // snapshot.
    seen_ = std::move(now);
    NotifyListeners();
}

}  // namespace platform
