#pragma once
// The desktop of a GNOME, Cinnamon or MATE session: the [Desktop] values are the GSettings keys of
// the desktop's background schema (background_schemas.h). Wallpaper is the picture key as a file path
// (picture-uri-dark is written too where the schema has it), "(なし)" is picture-options "none" (or,
// where the schema has no "none", an empty picture), and the style pair maps to picture-options
// through the style table (wallpaper_styles.h). As the registry does until the wallpaper call,
// a written style pair is held and takes effect when a picture is handed over. Several monitors:
// one composed picture of the arrangement with picture-options "spanned", which shows each monitor
// its own part pixel for pixel; while it shows, the style pair reads back as the one in force when
// it was handed over, not as spanned. Change notices: the GSettings "changed" signal, which
// arrives through the GLib main loop that Qt runs.

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/gsettings/background_schemas.h"
#include "platform/desktop/written_style_pair.h"

struct _GSettings;

namespace platform {

class GSettingsDesktop : public DesktopService {
public:
    // Throws DesktopUnavailable when the schema is not installed.
    explicit GSettingsDesktop(const BackgroundSchema& schema);
    ~GSettingsDesktop() override;
    GSettingsDesktop(const GSettingsDesktop&) = delete;
    GSettingsDesktop& operator=(const GSettingsDesktop&) = delete;

    // True when the schema is installed (probing never aborts, unlike opening it).
    static bool SchemaInstalled(const BackgroundSchema& schema);

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::Composed; }
    void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) override;
    bool ScreenSaverRunning() override;
    imaging::Rgb DesktopColour() override;

private:
    struct Snapshot {
        std::string uri;
        std::string options;
        std::string colour;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    static void OnChanged(_GSettings* settings, const char* key, void* self);
    std::string Get(const char* key) const;
    void Set(const char* key, const std::string& value);
    void SetPictureKeys(const std::string& path);
    void SetPicture(const std::string& path);
    StylePair ShownPair() const;
    void RemovePicture();
    bool ShowsNoPicture() const;
    Snapshot Current() const;
    void SettingsChanged();

    BackgroundSchema schema_;
    _GSettings* settings_ = nullptr;
    unsigned long changedHandler_ = 0;
    bool hasDarkUri_ = false;
    bool writing_ = false;  // our own writes raise no notice of their own
    WrittenStylePair written_;
    // The pair in force when our composed picture was handed over; spanned reads back as it while
    // that picture shows.
    std::optional<StylePair> composedPair_;
    Snapshot seen_;
};

}  // namespace platform
