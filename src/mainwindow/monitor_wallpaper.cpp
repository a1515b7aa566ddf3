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
#include "platform/session/long_work.h"

namespace mainwindow {

namespace {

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

TWallPaperForm::PlannedPictures TWallPaperForm::PlanFor(const std::string& path,
                                                        const platform::MonitorList& monitors) const {
    return {path,
            NamesOf(monitors),
            FileListBoxEx1->Folder(),
            ckRandomShow->isChecked(),
            ckPortraitToPortrait->isChecked(),
            {}};
}

std::vector<std::string> TWallPaperForm::MonitorPictures(const std::string& path,
                                                         const platform::MonitorList& monitors) {
    if (CurrentArrangement() != Arrangement::PicturePerMonitor || monitors.size() < 2)
        return std::vector<std::string>(monitors.size(), path);
    PlannedPictures plan = PlanFor(path, monitors);
    if (plannedPictures_) {
        PlannedPictures planned = *plannedPictures_;
        planned.pictures.clear();
        if (planned == plan) return plannedPictures_->pictures;
    }
    plan.pictures = ChoosePictures(path, monitors, {});
    plannedPictures_ = plan;
    return plan.pictures;
}

std::vector<std::string> TWallPaperForm::ChoosePictures(const std::string& path,
                                                        const platform::MonitorList& monitors,
                                                        const std::vector<std::string>& kept) {
    // The primary's picture is the list's entry when it is one (at start-up a favourite from
    // another folder is not): the others follow it, or the list's first entry.
    const auto entryOf = [this](const std::string& picture) {
        const int entry = FileListBoxEx1->FindEntry(NamePart(picture));
        return entry >= 0 && FileListBoxEx1->EntryPath(entry) == picture ? entry : -1;
    };
    MonitorPictureChoice choice{FileListBoxEx1->Count(),
                                entryOf(path),
                                ckRandomShow->isChecked(),
                                ckPortraitToPortrait->isChecked(),
                                {}};
    for (const std::string& picture : kept)
        if (const int entry = entryOf(picture); entry >= 0) choice.kept.push_back(entry);
    if (choice.randomOrder) env_.random.Seed(TimeOfDaySeed());
    std::vector<bool> portraitMonitors;
    for (const platform::Monitor& monitor : monitors) portraitMonitors.push_back(monitor.Portrait());
    const std::vector<int> entries = ChooseMonitorPictures(
        portraitMonitors, choice,
        [this](int entry) { return PortraitPicture(FileListBoxEx1->EntryPath(entry)); },
        [this](int n) { return env_.random.Draw(n); });
    std::vector<std::string> pictures(monitors.size(), path);
    for (std::size_t i = 1; i < entries.size() && i < pictures.size(); ++i)
        if (entries[i] >= 0) pictures[i] = FileListBoxEx1->EntryPath(entries[i]);
    return pictures;
}

std::optional<bool> TWallPaperForm::PortraitPicture(const std::string& path) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) return std::nullopt;
    const auto known = portraitPictures_.find(path);
    if (known != portraitPictures_.end() && known->second.size == stamp->size &&
        known->second.modified == stamp->modified)
        return known->second.portrait;

    std::optional<imaging::Size> size;
    if (const auto decoded = Prefetcher().Decoded(path, *stamp)) {
        size = SizeOf(*decoded);
    } else {
        platform::RunLongWork([&] {
            try {
                size = SizeOf(imaging::LoadPicture(path));
            } catch (const std::exception&) {
                // A picture that cannot be read fits no monitor better than another.
            }
        });
    }
    std::optional<bool> portrait;
    if (size) portrait = size->height > size->width;
    // A folder of many thousands is looked at once: the answers stay within bounds.
    if (portraitPictures_.size() >= 100000) portraitPictures_.clear();
    portraitPictures_[path] = {stamp->size, stamp->modified, portrait};
    return portrait;
}

TWallPaperForm::MonitorScreens TWallPaperForm::RenderMonitorScreens(
    const std::vector<std::string>& pictures, const platform::MonitorList& monitors,
    const imaging::RenderSettings& settings, imaging::Rgb desktopColour,
    const std::function<void(const MonitorScreens&)>& then) {
    // Each picture once, the one the worker keeps decoded taken as it is.
    struct Picture {
        std::string path;
        std::optional<FileStamp> stamp;
        std::shared_ptr<const imaging::Bitmap> decoded;
        bool kept = false;
    };
    std::vector<Picture> distinct;
    std::vector<std::size_t> pictureOf;  // per monitor, its index in `distinct`
    for (const std::string& path : pictures) {
        auto found =
            std::find_if(distinct.begin(), distinct.end(), [&](const Picture& p) { return p.path == path; });
        if (found == distinct.end()) {
            Picture picture{path, StampOf(path), nullptr, false};
            if (picture.stamp) picture.decoded = Prefetcher().Decoded(path, *picture.stamp);
            picture.kept = picture.decoded != nullptr;
            distinct.push_back(std::move(picture));
            found = distinct.end() - 1;
        }
        pictureOf.push_back(static_cast<std::size_t>(found - distinct.begin()));
    }
    const Arrangement arrangement = CurrentArrangement();
    MonitorScreens made;
    RenderWhilePainting(settings, [&](const imaging::RenderSettings& away) {
        for (Picture& picture : distinct)
            if (!picture.decoded)
                picture.decoded = std::make_shared<const imaging::Bitmap>(imaging::LoadPicture(picture.path));
        std::vector<imaging::Size> sizes;
        for (const platform::Monitor& monitor : monitors) sizes.push_back(monitor.geometry.size);
        const Picture& first = distinct.front();
        if (arrangement == Arrangement::Spanned) {
            made.screens =
                imaging::SpannedScreens(*first.decoded, first.path, away, RectsOf(monitors), desktopColour);
        } else if (distinct.size() == 1) {
            made.screens =
                imaging::SamePictureScreens(*first.decoded, first.path, away, sizes, desktopColour);
        } else {
            for (std::size_t i = 0; i < monitors.size(); ++i) {
                const Picture& picture = distinct[pictureOf[i]];
                made.screens.push_back(
                    imaging::MonitorScreen(*picture.decoded, picture.path, away, sizes[i], desktopColour));
            }
        }
        for (const std::size_t index : pictureOf)
            made.pictureSizes.push_back(SizeOf(*distinct[index].decoded));
        if (then) then(made);
    });
    // The pictures decoded here are kept like the worker's, for the next preview or apply.
    for (const Picture& picture : distinct) {
        const imaging::Bitmap& bitmap = *picture.decoded;
        if (!picture.kept && picture.stamp &&
            std::int64_t{bitmap.Width()} * bitmap.Height() <= PreviewPrefetcher::kMaxDecodedPixels)
            Prefetcher().KeepDecoded(picture.path, *picture.stamp, picture.decoded);
    }
    return made;
}

std::string TWallPaperForm::WriteMonitorWallpapers(const platform::MonitorList& monitors,
                                                   const imaging::RenderSettings& settings,
                                                   const std::vector<std::string>& pictures) {
    const bool composed = env_.desktop.SeveralMonitors() == platform::MonitorPictures::Composed;
    const imaging::Rgb desktopColour = env_.desktop.DesktopColour();
    const std::string composedFile = env_.paths.ComposedWallpaper();
    const std::vector<std::string> files = env_.paths.MonitorWallpapers(NamesOf(monitors));
    RenderMonitorScreens(pictures, monitors, settings, desktopColour, [&](const MonitorScreens& made) {
        if (composed) {
            // What lies on no monitor is never seen: the desktop colour, as around a centred picture.
            imaging::WriteBmpFile(imaging::ComposeScreens(RectsOf(monitors), made.screens, desktopColour),
                                  composedFile);
            return;
        }
        for (std::size_t i = 0; i < files.size(); ++i) imaging::WriteBmpFile(made.screens[i], files[i]);
    });
    return composed ? composedFile : files.front();
}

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
