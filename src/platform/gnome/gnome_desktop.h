#pragma once
// The desktop of a GNOME session: the [Desktop] values are the GSettings keys of
// org.gnome.desktop.background. Wallpaper is picture-uri as a file path (picture-uri-dark is
// written too where the schema has it), "(なし)" is picture-options "none", and the style pair
// maps to picture-options (see background_values.h). As the registry does until the wallpaper call,
// a written style pair is held and takes effect when a picture is handed over. Change notices: the
// GSettings "changed" signal, which arrives through the GLib main loop that Qt runs.

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_service.h"

struct _GSettings;

namespace platform {

class GnomeDesktop : public DesktopService {
public:
    // Throws DesktopUnavailable when the schema is not installed.
    GnomeDesktop();
    ~GnomeDesktop() override;
    GnomeDesktop(const GnomeDesktop&) = delete;
    GnomeDesktop& operator=(const GnomeDesktop&) = delete;

    // True when org.gnome.desktop.background is installed (probing never aborts, unlike opening it).
    static bool SchemaInstalled();

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    void BroadcastChange() override;
    void Subscribe(Listener listener) override;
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
    void SetPicture(const std::string& path);
    Snapshot Current() const;
    void SettingsChanged();
    void Notify();

    _GSettings* settings_ = nullptr;
    unsigned long changedHandler_ = 0;
    bool hasDarkUri_ = false;
    bool writing_ = false;            // our own writes raise no notice of their own
    std::optional<int> writtenTile_;  // the style pair written and not yet overridden by others
    std::optional<int> writtenStyle_;
    Snapshot seen_;
    std::vector<Listener> listeners_;
};

}  // namespace platform
