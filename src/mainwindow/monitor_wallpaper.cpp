// The wallpaper of several monitors: which picture each monitor shows, the pictures decoded once and
// laid out for every monitor in the arrangement, and the files handed to the desktop (one per
// monitor, or the whole arrangement composed into one).

#include <QCheckBox>
#include <algorithm>
#include <memory>

#include "components/file_list_box_ex.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/render/arrangement.h"
#include "mainwindow/monitor_pictures.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"

namespace mainwindow {

namespace {

// Keeps the order of the monitors, which the callers rely on: file i from MonitorWallpapers is
// matched with monitor i.
std::vector<std::string> NamesOf(const platform::MonitorList& monitors) {
    std::vector<std::string> names;
    for (const platform::Monitor& monitor : monitors) names.push_back(monitor.name);
    return names;
}

std::vector<imaging::Rect> RectsOf(const platform::MonitorList& monitors) {
    std::vector<imaging::Rect> rects;
    for (const platform::Monitor& monitor : monitors) rects.push_back(monitor.geometry);
    return rects;
}

imaging::Size SizeOf(const imaging::Bitmap& picture) { return {picture.Width(), picture.Height()}; }

}  // namespace

// Gathers the inputs that the choice of pictures depends on, with `pictures` left empty.
// MonitorPictures compares a remembered plan with this one, and KeepShownPictures fills one in
// beforehand, so both must build their plans here.
TWallPaperForm::PlannedPictures TWallPaperForm::PlanFor(const std::string& path,
                                                        const platform::MonitorList& monitors) const {
    return {path,
            NamesOf(monitors),
            FileListBoxEx1->Folder(),
            ckRandomShow->isChecked(),
            ckPortraitToPortrait->isChecked(),
            {}};
}

// Returns one path per monitor, in monitor order. The last choice is remembered with its inputs,
// so asking again with the same ones gives the same pictures, even in random order, where a new
// choice would draw others.
std::vector<std::string> TWallPaperForm::MonitorPictures(const std::string& path,
                                                         const platform::MonitorList& monitors) {
    // Outside a picture per monitor, or with fewer than two monitors, every monitor gets `path`
    // and the remembered plan stays untouched.
    if (CurrentArrangement() != Arrangement::PicturePerMonitor || monitors.size() < 2)
        return std::vector<std::string>(monitors.size(), path);
    PlannedPictures plan = PlanFor(path, monitors);
    if (plannedPictures_) {
        PlannedPictures planned = *plannedPictures_;
        // PlanFor leaves the pictures empty, so a filled plan equals a new one only once its own
        // are cleared. This is done on a copy, as the remembered pictures are still to be
        // returned.
        planned.pictures.clear();
        if (planned == plan) return plannedPictures_->pictures;
    }
    plan.pictures = ChoosePictures(path, monitors, {});
    plannedPictures_ = plan;
    return plan.pictures;
}

// Turns paths into list entries, lets ChooseMonitorPictures pick among them and turns its answer
// back into paths. The first monitor stands for the primary and always gets `path`; `kept` names
// pictures that other monitors go on showing.
std::vector<std::string> TWallPaperForm::ChoosePictures(const std::string& path,
                                                        const platform::MonitorList& monitors,
                                                        const std::vector<std::string>& kept) {
    // The primary's picture is the list's entry when it is one (at start-up a favourite from
    // another folder is not): the others follow it, or the list's first entry.
    const auto entryOf = [this](const std::string& picture) {
        // FindEntry is given the name alone, so the full path is compared as well: with /a/x.bmp
        // in the list, /b/x.bmp finds that entry by name but gives -1.
        const int entry = FileListBoxEx1->FindEntry(NamePart(picture));
        return entry >= 0 && FileListBoxEx1->EntryPath(entry) == picture ? entry : -1;
    };
    MonitorPictureChoice choice{FileListBoxEx1->Count(),
                                entryOf(path),
                                ckRandomShow->isChecked(),
                                ckPortraitToPortrait->isChecked(),
                                {}};
    // A kept picture that is not in the list now has no entry number and is left out.
    for (const std::string& picture : kept)
        if (const int entry = entryOf(picture); entry >= 0) choice.kept.push_back(entry);
    if (choice.randomOrder) env_.random.Seed(TimeOfDaySeed());
    std::vector<bool> portraitMonitors;
    for (const platform::Monitor& monitor : monitors) portraitMonitors.push_back(monitor.Portrait());
    const std::vector<int> entries = ChooseMonitorPictures(
        portraitMonitors, choice,
        [this](int entry) { return PortraitPicture(FileListBoxEx1->EntryPath(entry)); },
        [this](int n) { return env_.random.Draw(n); });
    // Every monitor starts with `path`, and entries from index 1 on replace it. Entries {-1, 4,
    // -1} give `path`, the path of entry 4, and `path` again, so no monitor is left without a
    // picture.
    std::vector<std::string> pictures(monitors.size(), path);
    for (std::size_t i = 1; i < entries.size() && i < pictures.size(); ++i)
        if (entries[i] >= 0) pictures[i] = FileListBoxEx1->EntryPath(entries[i]);
    return pictures;
}

// Says whether the picture is taller than wide, or nothing when that cannot be found out. Answers
// are remembered by path and hold while the file's size and modification time stay the same.
std::optional<bool> TWallPaperForm::PortraitPicture(const std::string& path) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) return std::nullopt;
    const auto known = portraitPictures_.find(path);
    if (known != portraitPictures_.end() && known->second.size == stamp->size &&
        known->second.modified == stamp->modified)
        return known->second.portrait;

    // The header alone says the size the picture is shown in (turned as its EXIF says).
    std::optional<bool> portrait;
    try {
        const imaging::Size size = imaging::ReadPictureSize(path);
        // A square picture does not count as portrait: 1080 × 1920 gives true, 1000 × 1000 gives
        // false.
        portrait = size.height > size.width;
    } catch (const std::exception&) {
        // A picture that cannot be read fits no monitor better than another.
    }
    // A folder of many thousands is looked at once: the answers stay within bounds.
    if (portraitPictures_.size() >= 100000) portraitPictures_.clear();
    // An unreadable picture is remembered too, with no answer, so it is not opened again until its
    // stamp changes. The map is emptied before this line, so the newest answer survives.
    portraitPictures_[path] = {stamp->size, stamp->modified, portrait};
    return portrait;
}

namespace {

// An empty list counts as one picture; front() is not reached then.
bool OnePicture(const std::vector<std::string>& pictures) {
    return std::all_of(pictures.begin(), pictures.end(),
                       [&](const std::string& p) { return p == pictures.front(); });
}

// What each monitor shows in the arrangement, its picture decoded whole (`decoded`, per monitor).
std::vector<imaging::Bitmap> Screens(Arrangement arrangement,
                                     const std::vector<const imaging::Bitmap*>& decoded,
                                     const imaging::RenderSettings& settings,
                                     const platform::MonitorList& monitors, imaging::Rgb desktopColour) {
    std::vector<imaging::Size> sizes;
    for (const platform::Monitor& monitor : monitors) sizes.push_back(monitor.geometry.size);
    // Only here do the monitors' positions matter, as one picture runs across them all; the other
    // layouts need just the sizes. `decoded` must not be empty.
    if (arrangement == Arrangement::Spanned)
        return imaging::SpannedScreens(*decoded.front(), settings, RectsOf(monitors), desktopColour);
    // Comparing addresses is enough, because WithMonitorPictures decodes each distinct path into a
    // single bitmap. Monitors that were given the same picture by choice come this way too.
    if (std::all_of(decoded.begin(), decoded.end(),
                    [&](const imaging::Bitmap* d) { return d == decoded.front(); }))
        return imaging::SamePictureScreens(*decoded.front(), settings, sizes, desktopColour);
    std::vector<imaging::Bitmap> screens;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        screens.push_back(imaging::MonitorScreen(*decoded[i], settings, sizes[i], desktopColour));
    return screens;
}

}  // namespace

// Runs `work` on the worker with each distinct picture decoded at most once, taking those the
// prefetcher already holds. When decoding or `work` throws, RenderWhilePainting passes the
// exception on and nothing is handed to the prefetcher.
void TWallPaperForm::WithMonitorPictures(const std::vector<std::string>& pictures,
                                         const imaging::RenderSettings& settings,
                                         const MonitorPicturesWork& work) {
    struct Picture {
        std::string path;
        std::optional<FileStamp> stamp;
        std::shared_ptr<const imaging::Bitmap> decoded;
        bool kept = false;  // by the worker already
    };
    std::vector<Picture> distinct;
    std::vector<std::size_t> pictureOf;  // per monitor, its index in `distinct`
    // Pictures {A, B, A} become `distinct` {A, B} and `pictureOf` {0, 1, 0}.
    for (const std::string& path : pictures) {
        auto found =
            std::find_if(distinct.begin(), distinct.end(), [&](const Picture& p) { return p.path == path; });
        if (found == distinct.end()) {
            // The stamp is taken before decoding, so a file changed in between is kept under its
            // old stamp, not its new one.
            Picture picture{path, StampOf(path), nullptr, false};
            if (picture.stamp) picture.decoded = Prefetcher().Decoded(path, *picture.stamp);
            picture.kept = picture.decoded != nullptr;
            distinct.push_back(std::move(picture));
            // push_back may move the vector's storage, so the iterator is taken afresh.
            found = distinct.end() - 1;
        }
        pictureOf.push_back(static_cast<std::size_t>(found - distinct.begin()));
    }
    RenderWhilePainting(settings, [&](const imaging::RenderSettings& away) {
        // Decodes on first request and returns a reference that `distinct` keeps alive. It holds
        // until this function returns, so `work` must not store it beyond its own run.
        const auto decode = [&](std::size_t index) -> const imaging::Bitmap& {
            Picture& picture = distinct.at(index);
            if (!picture.decoded)
                picture.decoded = std::make_shared<const imaging::Bitmap>(imaging::LoadPicture(picture.path));
            return *picture.decoded;
        };
        work(pictureOf, decode, away);
    });
    // The pictures decoded here are kept like the worker's, for the next preview or apply.
    for (const Picture& picture : distinct) {
        // Skips what the prefetcher had already, what has no stamp to be found by, and what `work`
        // never asked for.
        if (picture.kept || !picture.stamp || !picture.decoded) continue;
        const imaging::Bitmap& bitmap = *picture.decoded;
        // The product is formed in 64 bits: 50000 × 50000 is 2,500,000,000, more than a 32-bit int
        // holds.
        if (std::int64_t{bitmap.Width()} * bitmap.Height() <= PreviewPrefetcher::kMaxDecodedPixels)
            Prefetcher().KeepDecoded(picture.path, *picture.stamp, picture.decoded);
    }
}

// Appends one size per monitor to `pictureSizes`, in monitor order, so the caller passes it empty
// and can look up a monitor by its index.
imaging::Bitmap TWallPaperForm::RenderArrangementPreview(const std::vector<std::string>& pictures,
                                                         const platform::MonitorList& monitors,
                                                         const imaging::RenderSettings& settings,
                                                         imaging::Rgb desktopColour,
                                                         std::vector<imaging::Size>& pictureSizes) {
    // Read before the work starts: the arrangement comes from a widget, which Qt allows only the
    // GUI thread to use.
    const Arrangement arrangement = CurrentArrangement();
    imaging::Bitmap image;
    WithMonitorPictures(pictures, settings,
                        [&](const std::vector<std::size_t>& pictureOf, const Decode& decode,
                            const imaging::RenderSettings& away) {
                            std::vector<const imaging::Bitmap*> decoded;
                            for (const std::size_t index : pictureOf) decoded.push_back(&decode(index));
                            for (const imaging::Bitmap* picture : decoded)
                                pictureSizes.push_back(SizeOf(*picture));
                            image = imaging::ArrangementPreview(
                                RectsOf(monitors),
                                Screens(arrangement, decoded, away, monitors, desktopColour), desktopColour);
                        });
    return image;
}

// Draws and writes the files on the worker; a failed write comes back to the caller as an
// exception. Returns the composed file or the first monitor's file, so `monitors` must not be
// empty.
std::string TWallPaperForm::WriteMonitorWallpapers(const platform::MonitorList& monitors,
                                                   const imaging::RenderSettings& settings,
                                                   const std::vector<std::string>& pictures) {
    const Arrangement arrangement = CurrentArrangement();
    const bool composed = env_.desktop.SeveralMonitors() == platform::MonitorPictures::Composed;
    const imaging::Rgb desktopColour = env_.desktop.DesktopColour();
    const std::string composedFile = env_.paths.ComposedWallpaper();
    const std::vector<std::string> files = env_.paths.MonitorWallpapers(NamesOf(monitors));
    const std::vector<imaging::Rect> rects = RectsOf(monitors);
    WithMonitorPictures(
        pictures, settings,
        [&](const std::vector<std::size_t>& pictureOf, const Decode& decode,
            const imaging::RenderSettings& away) {
            std::vector<const imaging::Bitmap*> decoded;
            for (const std::size_t index : pictureOf) decoded.push_back(&decode(index));
            if (composed) {
                // One picture drawn straight into place where there is one; what lies on no monitor is
                // never seen: the desktop colour, as around a centred picture.
                imaging::Bitmap whole;
                if (arrangement == Arrangement::Spanned) {
                    whole =
                        imaging::SpannedComposed(*decoded.front(), away, rects, desktopColour, desktopColour);
                } else if (OnePicture(pictures)) {
                    whole = imaging::SamePictureComposed(*decoded.front(), away, rects, desktopColour,
                                                         desktopColour);
                } else {
                    // Different pictures have no direct way into the whole, so each screen is
                    // drawn by itself and then put in its place.
                    whole = imaging::ComposeScreens(
                        rects, Screens(arrangement, decoded, away, monitors, desktopColour), desktopColour);
                }
                imaging::WriteBmpFile(whole, composedFile);
                // Leaves only the lambda; the files per monitor are not written in this case.
                return;
            }
            const std::vector<imaging::Bitmap> screens =
                Screens(arrangement, decoded, away, monitors, desktopColour);
            // Needs the files to match the screens one to one, in monitor order.
            for (std::size_t i = 0; i < files.size(); ++i) imaging::WriteBmpFile(screens[i], files[i]);
        });
    return composed ? composedFile : files.front();
}

// Passes on paths only, worked out again from the monitors' names. WriteMonitorWallpapers must
// have run before with the same monitors, or the paths do not lead to the files meant for them.
void TWallPaperForm::HandOverMonitorWallpapers(const platform::MonitorList& monitors) {
    if (env_.desktop.SeveralMonitors() == platform::MonitorPictures::Composed) {
        env_.desktop.SetComposedWallpaper(env_.paths.ComposedWallpaper(), monitors);
        return;
    }
    const std::vector<std::string> files = env_.paths.MonitorWallpapers(NamesOf(monitors));
    std::vector<platform::MonitorWallpaper> wallpapers;
    for (std::size_t i = 0; i < monitors.size(); ++i) wallpapers.push_back({monitors[i], files[i]});
    env_.desktop.SetMonitorWallpapers(wallpapers);
}

}  // namespace mainwindow
