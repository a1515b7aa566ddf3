#pragma once
// The desktop of an XFCE session: xfdesktop draws what xfconf's channel xfce4-desktop holds, and
// xfconfd is asked over D-Bus (org.xfce.Xfconf). An apply writes last-image and image-style on
// every /backdrop/screen*/monitor*/workspace* that exists, and creates them for the connected
// monitors when none exist yet. Wallpaper reads back the first of them; "(なし)" is image-style 0.
// As the registry does until the wallpaper call, a written style pair is held and takes effect
// when a picture is handed over. Several monitors: each monitor its own picture, in the workspaces
// of /backdrop/screen*/monitor<OUTPUT>/ (OUTPUT the RandR output name, which is Qt's screen name
// on X); Wallpaper then reads back the primary monitor's. Change notices: xfconf's
// PropertyChanged and PropertyRemoved.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/written_style_pair.h"

namespace platform {

class XfceDesktop : public QObject, public DesktopService {
    Q_OBJECT

public:
    // monitors: the connected monitors' output names (as xfdesktop names them); empty asks Qt.
    // Throws DesktopUnavailable when xfconf does not answer on the session bus.
    explicit XfceDesktop(QStringList monitors = {});
    ~XfceDesktop() override;

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::PerMonitor; }
    void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) override;
    imaging::Rgb DesktopColour() override;

private slots:
    // The value that PropertyChanged carries is read afresh with the others; the slot takes the
    // channel and the property only.
    void PropertyChanged(const QString& channel, const QString& property);
    void PropertyRemoved(const QString& channel, const QString& property);

private:
    QVariantMap Backdrops() const;
    // The workspace folders (".../workspace0") an apply writes to.
    QStringList TargetWorkspaces() const;
    QString ShownWorkspace(const QVariantMap& backdrops) const;
    void SetProperty(const QString& property, const QVariant& value);
    void ShowPicture(const std::string& path);
    void ShowNoPicture();
    void Changed();

    QStringList monitors_;  // the primary monitor first: its workspace is the one read back
    WrittenStylePair written_;
    QVariantMap seen_;  // the backdrop properties as last seen, to tell our echoes from others' changes
};

}  // namespace platform
