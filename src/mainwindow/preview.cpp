// The preview and the picture options: ShowPreview, the enabling rules and their handlers.
#include <QCheckBox>
#include <QLabel>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "components/file_list_box_ex.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/render.h"
#include "language/outside_messages.h"
#include "mainwindow/open_picture_dialog.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/timing.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"
#include "platform/session/long_work.h"
#include "platform/session/message_sink.h"

namespace mainwindow {

namespace {

// The largest background file the dialog accepts; a larger one is refused with a message.
constexpr std::uintmax_t kMaxBackBmpBytes = 200000;

// The control's own enabled state, whatever its parents' state.
bool IsEnabled(const QWidget& control) { return control.isEnabledTo(control.parentWidget()); }

}  // namespace

imaging::RenderSettings TWallPaperForm::CurrentRenderSettings() {
    imaging::RenderSettings settings;
    settings.screen = ScreenSize();
    settings.mode = static_cast<imaging::DisplayMode>(rgDisp->ItemIndex());
    settings.bmpSize = FbmpSize;
    settings.gapFill = GapFillActive();
    settings.background = &BackBitmap;
    settings.onEmptyTile = [this] {
        env_.messages.Show(imaging::kTileBitmapCaption,
                           language::OutsideMessage(imaging::kTileBitmapEmptyText).toStdString(),
                           platform::MessageKind::Error);
    };
    return settings;
}

int TWallPaperForm::RenderWhilePainting(const imaging::RenderSettings& settings,
                                        const std::function<void(const imaging::RenderSettings&)>& render) {
    // The message box cannot open on the worker: what tiling reports is counted there.
    imaging::RenderSettings away = settings;
    int emptyTileReports = 0;
    away.onEmptyTile = [&emptyTileReports] { ++emptyTileReports; };
    std::exception_ptr error;
    platform::RunLongWork([&] {
        try {
            render(away);
        } catch (...) {
            error = std::current_exception();
        }
    });
    for (int i = 0; i < emptyTileReports; ++i) {
        if (settings.onEmptyTile) settings.onEmptyTile();
    }
    if (error) std::rethrow_exception(error);
    return emptyTileReports;
}

std::chrono::steady_clock::time_point TWallPaperForm::ActionStart() const {
    return tickStarted_.value_or(std::chrono::steady_clock::now());
}

namespace {

PreviewKey KeyOf(const std::string& path, const FileStamp& stamp, const imaging::RenderSettings& settings,
                 std::uint64_t backgroundDigest, imaging::Rgb desktopColour) {
    return PreviewKey{path,
                      stamp,
                      settings.screen,
                      settings.mode,
                      settings.bmpSize,
                      settings.gapFill,
                      settings.gapFill ? backgroundDigest : 0,
                      desktopColour};
}

}  // namespace

imaging::PreviewRender TWallPaperForm::MakePreview(const std::string& path,
                                                   const imaging::RenderSettings& settings,
                                                   imaging::Rgb desktopColour) {
    std::shared_ptr<const imaging::Bitmap> decoded;  // kept whole by the worker, if it was
    std::optional<PreviewKey> key;
    if (const std::optional<FileStamp> stamp = StampOf(path)) {
        const std::uint64_t digest = settings.gapFill ? BackgroundDigest(BackBitmap) : 0;
        key = KeyOf(path, *stamp, settings, digest, desktopColour);
        if (std::optional<PreparedPreview> prepared = prefetcher_->Find(*key)) {
            // What happened while it was made happens now, in the same order: the tiling
            // messages, then the picture or its error.
            for (int i = 0; i < prepared->emptyTileReports; ++i) {
                if (settings.onEmptyTile) settings.onEmptyTile();
            }
            if (prepared->error) std::rethrow_exception(prepared->error);
            return std::move(prepared->render);
        }
        decoded = prefetcher_->Decoded(path, *stamp);
    }
    PreparedPreview made;
    made.emptyTileReports = RenderWhilePainting(settings, [&](const imaging::RenderSettings& away) {
        made.render = decoded ? imaging::RenderPreviewFrom(*decoded, away, desktopColour)
                              : imaging::RenderPreview(path, away, desktopColour);
    });
    if (key) {
        made.key = *key;
        prefetcher_->KeepPreview(made);
    }
    return std::move(made.render);
}

void TWallPaperForm::PrefetchAroundSelection(const imaging::RenderSettings& settings,
                                             imaging::Rgb desktopColour) noexcept {
    const int count = FileListBoxEx1->Count();
    const int index = FileListBoxEx1->ItemIndex();
    if (index < 0 || count == 0) return;
    try {
        const std::uint64_t digest = settings.gapFill ? BackgroundDigest(BackBitmap) : 0;
        std::vector<PreviewPrefetcher::Job> jobs;
        // The next entry first (where a step down and the automatic change in list order go), the
        // selection itself decoded whole for an apply, then the entry before.
        const std::pair<int, bool> wanted[] = {
            {(index + 1) % count, true}, {index, true}, {(index + count - 1) % count, false}};
        for (const auto& [entry, keepDecoded] : wanted) {
            const std::string path = FileListBoxEx1->EntryPath(entry);
            if (const std::optional<FileStamp> stamp = StampOf(path)) {
                jobs.push_back({KeyOf(path, *stamp, settings, digest, desktopColour), keepDecoded});
            }
        }
        auto background =
            std::make_shared<const imaging::Bitmap>(settings.gapFill ? BackBitmap : imaging::Bitmap());
        prefetcher_->Request(std::move(jobs), std::move(background));
    } catch (const std::exception&) {
        // Nothing is made ahead (no memory for it): the previews are made on the spot.
    }
}

void TWallPaperForm::ShowPreview(const std::string& path) {
    if (path.empty()) return;
    const auto started = ActionStart();
    const imaging::Rgb desktopColour = env_.desktop.DesktopColour();
    FillPreviewWithDesktopColour();

    const imaging::RenderSettings settings = CurrentRenderSettings();
    // The neighbours are asked for when this preview ends, shown or failed.
    struct PrefetchAfter {
        TWallPaperForm& form;
        const imaging::RenderSettings& settings;
        imaging::Rgb desktopColour;
        ~PrefetchAfter() { form.PrefetchAroundSelection(settings, desktopColour); }
    } prefetchAfter{*this, settings, desktopColour};
    // A picture that cannot be read throws here: the preview keeps the desktop colour, the label
    // its text, and the caller's error report shows the message.
    if (const platform::MonitorList monitors = Monitors(); ArrangementApplies(monitors)) {
        ShowArrangementPreview(path, monitors, settings, desktopColour);
    } else {
        const imaging::PreviewRender preview = MakePreview(path, settings, desktopColour);
        LbFileSource->setText(tr("サイズ %1 × %2").arg(preview.picture.width).arg(preview.picture.height));
        LbFileSource->adjustSize();  // the label grows with its text
        Image1->SetPicture(preview.image);
    }

    // The next automatic change starts after the previewed entry; after the last one, at the top.
    if (!ckRandomShow->isChecked()) {
        const int index = FileListBoxEx1->ItemIndex();
        WallIndex = index < FileListBoxEx1->Count() - 1 ? index : 0;
    }
    LogTiming("preview", started, path);
}

// Every monitor in its place, showing what the apply would give it; the label names the picture of
// the selected monitor.
void TWallPaperForm::ShowArrangementPreview(const std::string& path, const platform::MonitorList& monitors,
                                            const imaging::RenderSettings& settings,
                                            imaging::Rgb desktopColour) {
    std::vector<imaging::Size> pictureSizes;
    const imaging::Bitmap image = RenderArrangementPreview(MonitorPictures(path, monitors), monitors,
                                                           settings, desktopColour, pictureSizes);
    const std::string selected = SelectedMonitor();
    std::size_t shown = 0;
    while (shown + 1 < monitors.size() && monitors[shown].name != selected) ++shown;
    const imaging::Size picture = pictureSizes.at(shown);
    LbFileSource->setText(tr("%1: サイズ %2 × %3")
                              .arg(QString::fromStdString(monitors[shown].name))
                              .arg(picture.width)
                              .arg(picture.height));
    LbFileSource->adjustSize();
    Image1->SetPicture(image);
}

void TWallPaperForm::ApplyImageSizeEnabling() {
    ckImageSize->setEnabled(rgDisp->ItemIndex() != static_cast<int>(imaging::DisplayMode::Stretch));
}

// A background that could not be read at start-up gives nothing to fill the gaps with: gap filling
// stays off (the user's tick stays) until a background is chosen.
void TWallPaperForm::ApplyBlankEnabling() {
    ckBlank->setEnabled(FileExists(BackBmpFile) && !backgroundDamaged_ &&
                        rgDisp->ItemIndex() == static_cast<int>(imaging::DisplayMode::Centre));
}

bool TWallPaperForm::GapFillActive() const { return IsEnabled(*ckBlank) && ckBlank->isChecked(); }

void TWallPaperForm::rgDispClick() {
    ApplyImageSizeEnabling();
    ApplyBlankEnabling();
    ShowPreview(SelectedPath());
}

void TWallPaperForm::ckImageSizeClick() {
    FbmpSize = ckImageSize->isChecked();
    ApplyBlankEnabling();
    ShowPreview(SelectedPath());
}

void TWallPaperForm::ckBlankClick() { ShowPreview(SelectedPath()); }

void TWallPaperForm::sbBackBmpLoadClick() {
    const std::string chosen =
        OpenPictureDialog1 ? OpenPictureDialog1() : RunOpenPictureDialog(this, BackDialogFolder);
    if (chosen.empty()) return;

    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(std::filesystem::path(chosen), error);
    if (error)
        throw std::runtime_error(
            tr("ファイル %1 の大きさを読み取れません").arg(QString::fromStdString(chosen)).toStdString());

    if (bytes > kMaxBackBmpBytes) {
        env_.messages.Show(
            tr("エラー").toStdString(),
            tr("200,000 バイトより大きいBMPファイルは読み込むことができません！").toStdString(),
            platform::MessageKind::Error);
    } else {
        // Read the picture before taking its path: a file that is no BMP leaves the background,
        // its path and the dialog's folder as they were, so it is never saved as the background.
        imaging::Bitmap loaded = imaging::ReadBmpFile(chosen);
        BackBmpFile = chosen;
        BackDialogFolder = FolderPart(chosen);
        BackBitmap = std::move(loaded);
        backgroundDamaged_ = false;
    }
    ApplyBlankEnabling();
    if (GapFillActive()) ShowPreview(SelectedPath());
}

}  // namespace mainwindow
