// The folder tree and the picture list: the folder change, the list's handlers, previous/next.
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "components/file_list_box_ex.h"
#include "imaging/render/render.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"

namespace mainwindow {

namespace {
const QColor kSilver(0xC0, 0xC0, 0xC0);
}

void TWallPaperForm::ShellTreeView1Change() {
    // A folder that cannot be read throws here: the list keeps its folder and entries, and the
    // preview stays as it was.
    const std::string folder = ShellTreeView1->Path();
    if (!folder.empty()) FileListBoxEx1->SetFolder(folder);
    if (FromFavourite) return;  // opening a favourite selects and previews its own picture

    Memo1->clear();
    if (FileListBoxEx1->Count() == 0) {
        FillPreviewWithDesktopColour();
        LbFileSource->setText(tr("なし"));
        LbFileSource->adjustSize();
    } else {
        SelectAndShow(0);
        FileListBoxEx1Click();
    }
    WallIndex = 0;
}

void TWallPaperForm::FileListBoxEx1Click() { ShowPreview(SelectedPath()); }

void TWallPaperForm::FileListBoxEx1DblClick() {
    const std::string path = SelectedPath();
    if (!path.empty()) env_.openWithShell(path);
}

void TWallPaperForm::FileListBoxEx1Enter() {
    SelBrushColor = FileListBoxEx1->palette().color(QPalette::Active, QPalette::Highlight);
    SelFontColor = Qt::white;
    FileListBoxEx1->viewport()->repaint();
}

void TWallPaperForm::FileListBoxEx1Exit() {
    SelBrushColor = kSilver;
    SelFontColor = Qt::black;
    FileListBoxEx1->viewport()->repaint();
}

// One row: the selected colour pair on a selected row, the file name at the left + 6, no icon.
void TWallPaperForm::FileListBoxEx1DrawItem(components::TFileListBoxEx& control, QPainter& canvas, int index,
                                            const QRect& rect, components::OwnerDrawState state) {
    if (state.selected) {
        canvas.setBrush(SelBrushColor);
        canvas.setPen(SelFontColor);
    }
    canvas.fillRect(rect, canvas.brush());
    canvas.drawText(rect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    control.Entry(index));
}

void TWallPaperForm::pmnReFaileReadClick() {
    FileListBoxEx1->Update();
    if (FileListBoxEx1->Count() == 0) {
        Image1->Clear();
        LbFileSource->setText(tr("なし"));
        LbFileSource->adjustSize();
        return;
    }
    SelectAndShow(0);
    FileListBoxEx1Click();
}

void TWallPaperForm::sbBeforeClick() {
    const int count = FileListBoxEx1->Count();
    if (count == 0) return;
    // With nothing selected, -1 - 1 selects nothing again and the preview stays as it was.
    const int index = FileListBoxEx1->ItemIndex();
    FileListBoxEx1->SetItemIndex(index == 0 ? count - 1 : index - 1);
    FileListBoxEx1Click();
}

void TWallPaperForm::sbAfterClick() {
    const int count = FileListBoxEx1->Count();
    if (count == 0) return;
    const int index = FileListBoxEx1->ItemIndex();
    FileListBoxEx1->SetItemIndex(index == count - 1 ? 0 : index + 1);
    FileListBoxEx1Click();
}

void TWallPaperForm::SelectAndShow(int index) {
    FileListBoxEx1->SetItemIndex(index);
    FileListBoxEx1->ScrollToTop(index);
}

bool TWallPaperForm::OpenFolder(const std::string& folder) {
    bool opened = false;
    ReportErrors([&] {
        ShellTreeView1->SetPath(folder);
        opened = true;
    });
    return opened;
}

std::string TWallPaperForm::SelectedPath() const { return FileListBoxEx1->SelectedPath(); }

void TWallPaperForm::FillPreviewWithDesktopColour() {
    imaging::Bitmap area(imaging::kPreviewWidth, imaging::kPreviewHeight);
    area.Fill(env_.desktop.DesktopColour());
    Image1->SetPicture(area);
}

}  // namespace mainwindow
