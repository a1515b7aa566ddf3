/*
 * Keeps the wallpaper in the GSettings schema named by the BackgroundSchema given to the
 * constructor. Style values are only remembered in written_ and reach the settings when a picture
 * is set. After its own writes the class refreshes seen_; SettingsChanged compares against it and
 * tells listeners only of real differences. composedPair_ remembers the style pair that a composed
 * picture hides behind the spanning option.
 */
#include "platform/desktop/gsettings/gsettings_desktop.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include "fileio/c_deleter.h"
#include "platform/desktop/desktop_colour_text.h"
#include "platform/desktop/session_screen_saver.h"
#include "platform/desktop/wallpaper_styles.h"

namespace platform {
namespace {

// A text that GLib allocated.
using GText = std::unique_ptr<gchar, fileio::CDeleter<g_free>>;

GSettingsSchema* LookUpSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // TRUE searches the parent sources too. The result is a reference that the caller must
    // release, or null when there is no schema source or no such schema.
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

std::string FileUri(const std::string& path) {
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).string();
    const GText uri(g_filename_to_uri(absolute.c_str(), nullptr, nullptr));
    return uri ? uri.get() : "";
}

// A file URI as its path; any other URI stays as it is.
std::string PathOfUri(const std::string& uri) {
    const GText path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    return path ? path.get() : uri;
}

}  // namespace

bool GSettingsDesktop::SchemaInstalled(const BackgroundSchema& background) {
    GSettingsSchema* schema = LookUpSchema(background.id);
    if (!schema) return false;
    g_settings_schema_unref(schema);
    return true;
}

GSettingsDesktop::GSettingsDesktop(const BackgroundSchema& background) : schema_(background) {
    // Looked up first because GLib ends the program when settings are created for a schema that is
    // not installed; this way the caller gets an exception.
    GSettingsSchema* schema = LookUpSchema(schema_.id);
    if (!schema)
        throw DesktopUnavailable(std::string("GSettings のスキーマ ") + schema_.id + " がありません");
    // Not every schema has this key, and writing a key that a schema lacks is a fatal error in
    // GLib.
    hasDarkUri_ = g_settings_schema_has_key(schema, "picture-uri-dark");
    settings_ = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    changedHandler_ = g_signal_connect(settings_, "changed", G_CALLBACK(OnChanged), this);
    // GSettings signals a change only of keys read since the handler was connected.
    seen_ = Current();
}

GSettingsDesktop::~GSettingsDesktop() {
    // The handler holds a raw pointer to this object, so it is disconnected before the reference
    // is given up.
    g_signal_handler_disconnect(settings_, changedHandler_);
    g_object_unref(settings_);
}

void GSettingsDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    // Names that written_ accepts stop here, without touching the settings.
    if (written_.Write(name, value)) return;
    if (name == kWallpaperName) {
        if (value == kNoWallpaper) {
            RemovePicture();
        } else {
            SetPicture(value);
        }
        // Waits until the pending writes are done, then records the result, so that a late change
        // notice compares equal to seen_.
        g_settings_sync();
        seen_ = Current();
    }
}

std::string GSettingsDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name != kWallpaperName) return ReadIntegerAsString(name, defaultValue);
    // Tested before the picture key, which may still hold the last picture's name while the option
    // is "none".
    if (ShowsNoPicture()) return kNoWallpaper;
    std::string picture = Get(schema_.pictureKey);
    if (picture.empty()) return defaultValue;
    return schema_.pictureIsUri ? PathOfUri(picture) : picture;
}

int GSettingsDesktop::ReadDesktopInteger(const std::string& name) { return written_.Read(name, ShownPair()); }

void GSettingsDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    WriteDesktopValue(kWallpaperName, HandedOverWallpaper(bmpPath));
    NotifyListeners();
}

void GSettingsDesktop::SetComposedWallpaper(const std::string& bmpPath, const MonitorList&) {
    // The pair must be taken before picture-options is overwritten, as ShownPair derives it from
    // that key. Kept in composedPair_, it is what ShownPair goes on giving while the spanning
    // option stands.
    const StylePair pair = written_.Pair(ShownPair());
    SetPictureKeys(bmpPath);
    Set("picture-options", SpanningStyle().gnomeOptions);
    g_settings_sync();
    composedPair_ = pair;
    seen_ = Current();
    NotifyListeners();
}

bool GSettingsDesktop::ScreenSaverRunning() {
    return SessionScreenSaverActive(schema_.screenSaver).value_or(false);
}

imaging::Rgb GSettingsDesktop::DesktopColour() {
    return ParseColour(Get("primary-color")).value_or(kDefaultDesktopColour);
}

void GSettingsDesktop::OnChanged(_GSettings*, const char*, void* self) {
    static_cast<GSettingsDesktop*>(self)->SettingsChanged();
}

std::string GSettingsDesktop::Get(const char* key) const {
    const GText value(g_settings_get_string(settings_, key));
    return value ? value.get() : "";
}

void GSettingsDesktop::Set(const char* key, const std::string& value) {
    // GSettings can emit "changed" from within the write. Keys are written one at a time, so
    // without the flag SettingsChanged could take a half-written state for another program's
    // change.
    writing_ = true;
    g_settings_set_string(settings_, key, value.c_str());
    writing_ = false;
}

void GSettingsDesktop::SetPictureKeys(const std::string& path) {
    if (schema_.pictureIsUri) {
        const std::string uri = FileUri(path);
        Set(schema_.pictureKey, uri);
        // GNOME shows this key's picture in its dark style, which would otherwise keep the old
        // one.
        if (hasDarkUri_) Set("picture-uri-dark", uri);
    } else {
        std::error_code error;
        Set(schema_.pictureKey, std::filesystem::absolute(path, error).string());
    }
}

// The picture in the style pair last written (the one shown when none was written).
void GSettingsDesktop::SetPicture(const std::string& path) {
    const StylePair pair = written_.Pair(ShownPair());
    SetPictureKeys(path);
    Set("picture-options", StyleForPair(pair).gnomeOptions);
    composedPair_.reset();
}

StylePair GSettingsDesktop::ShownPair() const {
    const std::string options = Get("picture-options");
    // The remembered pair counts only while the spanning option is still set; with any other
    // option the pair is derived from the option itself.
    if (composedPair_ && options == SpanningStyle().gnomeOptions) return *composedPair_;
    return PairForGnomeOptions(options);
}

void GSettingsDesktop::RemovePicture() {
    composedPair_.reset();
    // With a "none" option the picture key keeps its value and only the option changes; without
    // one, an empty key is what means no picture.
    if (schema_.hasNoneOption) {
        Set("picture-options", NoPictureStyle().gnomeOptions);
    } else {
        Set(schema_.pictureKey, "");
    }
}

bool GSettingsDesktop::ShowsNoPicture() const {
    if (schema_.hasNoneOption) return Get("picture-options") == NoPictureStyle().gnomeOptions;
    return Get(schema_.pictureKey).empty();
}

GSettingsDesktop::Snapshot GSettingsDesktop::Current() const {
    // The colour is included so that a change of it alone also reaches the listeners. Reading all
    // three keys in the constructor is also what makes GSettings signal them.
    return {Get(schema_.pictureKey), Get("picture-options"), Get("primary-color")};
}

void GSettingsDesktop::SettingsChanged() {
    if (writing_) return;
    Snapshot now = Current();
    if (now == seen_) return;  // the echo of our own write, or a key we do not show
    // Only a changed option discards the remembered style; another program's new picture or colour
    // leaves it in place.
    if (now.options != seen_.options) {
        // Another program chose the style; what we wrote no longer holds.
        written_.Forget();
        composedPair_.reset();
    }
    // Updated before the listeners run, so that one which sets a wallpaper does not have its newer
    // snapshot overwritten.
    seen_ = std::move(now);
    NotifyListeners();
}

}  // namespace platform
