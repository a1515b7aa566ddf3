/*
 * Translates wallpaper, style and colour requests into GSettings strings and back, and tells
 * listeners when those strings change. A style value written by name is only held in memory;
 * handing over a picture combines it with the picture's URI and writes both. After its own writes
 * the code waits for them to go through and takes a snapshot of the settings. The change handler
 * compares against that snapshot, so a late signal for an own write stays silent while a change
 * from another program is passed on.
 */
#include "platform/gnome/gnome_desktop.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/gnome/background_values.h"
#include "platform/profile_integer.h"
#include "platform/session_screen_saver.h"

namespace platform {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";

// Owns one GLib allocation.
struct GFreeGuard {
    void* memory;
    ~GFreeGuard() { g_free(memory); }
};

// The caller owns the schema returned and must unref it. TRUE searches the parent sources as well;
// null means there is no default source or no such schema.
GSettingsSchema* LookUpSchema() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
}

std::string FileUri(const std::string& path) {
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).string();
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    GFreeGuard guard{uri};
    return uri ? uri : "";
}

// A file URI as its path; any other URI stays as it is.
std::string PathOfUri(const std::string& uri) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    GFreeGuard guard{path};
    return path ? path : uri;
}

}  // namespace

bool GnomeDesktop::SchemaInstalled() {
    GSettingsSchema* schema = LookUpSchema();
    if (!schema) return false;
    g_settings_schema_unref(schema);
    return true;
}

GnomeDesktop::GnomeDesktop() {
    GSettingsSchema* schema = LookUpSchema();
    if (!schema) throw DesktopUnavailable(std::string("GSettings のスキーマ ") + kSchema + " がありません");
    // GLib aborts the program on access to a key the schema lacks, so SetPicture consults this
    // flag before it writes the dark picture.
    hasDarkUri_ = g_settings_schema_has_key(schema, "picture-uri-dark");
    settings_ = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    changedHandler_ = g_signal_connect(settings_, "changed", G_CALLBACK(OnChanged), this);
    // GSettings signals a change only of keys read since the handler was connected.
    seen_ = Current();
}

GnomeDesktop::~GnomeDesktop() {
    // The handler holds a bare pointer to this object, so it must be gone before the object is.
    g_signal_handler_disconnect(settings_, changedHandler_);
    g_object_unref(settings_);
}

void GnomeDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    // Text that gives no number is held as -1. It then hides the style shown on screen, and
    // ReadDesktopString answers with its default.
    const int number = ParseProfileInteger(value).value_or(-1);
    if (name == "TileWallpaper") {
        writtenTile_ = number;
    } else if (name == "WallpaperStyle") {
        writtenStyle_ = number;
    } else if (name == "Wallpaper") {
        if (value == kNoWallpaper) {
            Set("picture-options", "none");
        } else {
            SetPicture(value);
        }
        g_settings_sync();
        // Taken after the sync and before control returns to the main loop, so a signal that
        // arrives later finds nothing new.
        seen_ = Current();
    }
}

std::string GnomeDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name == "Wallpaper") {
        // A removal leaves picture-uri as it was, so the option must be asked first or the old
        // picture would be reported.
        if (Get("picture-options") == "none") return kNoWallpaper;
        std::string uri = Get("picture-uri");
        return uri.empty() ? defaultValue : PathOfUri(uri);
    }
    const int number = ReadDesktopInteger(name);
    return number == -1 ? defaultValue : std::to_string(number);
}

int GnomeDesktop::ReadDesktopInteger(const std::string& name) {
    const StylePair shown = PairForPictureOptions(Get("picture-options"));
    if (name == "TileWallpaper") return writtenTile_.value_or(shown.tileWallpaper);
    if (name == "WallpaperStyle") return writtenStyle_.value_or(shown.wallpaperStyle);
    return -1;
}

void GnomeDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    if (bmpPath.empty()) {
        Set("picture-options", "none");
    } else {
        SetPicture(bmpPath);
    }
    g_settings_sync();
    seen_ = Current();
    // The writes above raise no notice, so the listeners are told here once, after the snapshot is
    // up to date.
    Notify();
}

void GnomeDesktop::BroadcastChange() { Notify(); }

void GnomeDesktop::Subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

bool GnomeDesktop::ScreenSaverRunning() {
    return SessionScreenSaverActive(ScreenSaverServices::GnomeOnly).value_or(false);
}

imaging::Rgb GnomeDesktop::DesktopColour() {
    return ParseColour(Get("primary-color")).value_or(kDefaultDesktopColour);
}

void GnomeDesktop::OnChanged(_GSettings*, const char*, void* self) {
    static_cast<GnomeDesktop*>(self)->SettingsChanged();
}

std::string GnomeDesktop::Get(const char* key) const {
    gchar* value = g_settings_get_string(settings_, key);
    GFreeGuard guard{value};
    return value ? value : "";
}

void GnomeDesktop::Set(const char* key, const std::string& value) {
    // GSettings can emit "changed" from inside the set call; the flag makes SettingsChanged ignore
    // it while the keys are only partly written.
    writing_ = true;
    g_settings_set_string(settings_, key, value.c_str());
    writing_ = false;
}

// The picture in the style pair last written (the one shown when none was written).
void GnomeDesktop::SetPicture(const std::string& path) {
    const std::string uri = FileUri(path);
    Set("picture-uri", uri);
    if (hasDarkUri_) Set("picture-uri-dark", uri);
    // Each half falls back on its own. With 0 and 10 held the result is zoom; with only 10 held
    // over a tiled picture the pair is 1/10, and tiling wins. After "none" with nothing held, 0/0
    // centres the picture.
    const StylePair shown = PairForPictureOptions(Get("picture-options"));
    Set("picture-options", PictureOptionsForPair({writtenTile_.value_or(shown.tileWallpaper),
                                                  writtenStyle_.value_or(shown.wallpaperStyle)}));
}

GnomeDesktop::Snapshot GnomeDesktop::Current() const {
    return {Get("picture-uri"), Get("picture-options"), Get("primary-color")};
}

void GnomeDesktop::SettingsChanged() {
    if (writing_) return;
    Snapshot now = Current();
    if (now == seen_) return;  // the echo of our own write, or a key we do not show
    // With 0/10 held, a switch elsewhere to "spanned" drops both values and WallpaperStyle reads
    // 22. A new picture or colour alone keeps the held pair.
    if (now.options != seen_.options) {
        // Another program chose the style; what we wrote no longer holds.
        writtenTile_.reset();
        writtenStyle_.reset();
    }
    seen_ = std::move(now);
    Notify();
}

void GnomeDesktop::Notify() {
    std::vector<Listener> listeners = listeners_;  // a listener may subscribe another
    for (const Listener& listener : listeners) listener();
}

}  // namespace platform
