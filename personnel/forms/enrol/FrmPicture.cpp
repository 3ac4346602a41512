/*
 * Builds the shared photo dialog and its picture-file variant. PhotoDialog keeps two pictures: the
 * one given to showPicture, which Restore returns to, and the one the view shows, which Cut
 * replaces with the selected part. Save tests the view's picture with HasPhotoWidth, keeps its
 * PhotoJpeg bytes for photoJpeg() and accepts, while Exit rejects. TFrmPicture adds a Browse
 * button and starts from the person's stored JPEG or a preset picture.
 */
#include "personnel/forms/enrol/FrmPicture.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/enrol/PhotoCrop.h"
#include "personnel/forms/enrol/PhotoView.h"
#include "platform/AppPaths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace personnel {

using core::named;

namespace {
const QColor kFormColour(0xA5, 0xC2, 0xEA); // 0xEAC2A5 as blue-green-red
}

PhotoDialog::PhotoDialog(QWidget *parent, const QString &name, const QString &caption, QSize size, int refusalIcon)
    : core::TCaptionDialog(parent, name, caption, size, true), m_refusalIcon(refusalIcon)
{
    auto *body = new QWidget(this);
    // The body starts 30 pixels down, leaving the top strip to the caption dialog, and is sized
    // once from the size given here.
    body->setGeometry(0, 30, size.width(), size.height() - 30);
    auto *layout = new QVBoxLayout(body);
    ToolPanel = named<QWidget>("ToolPanel", body);
    auto *tools = new QHBoxLayout(ToolPanel);
    S_Exit = named<QPushButton>("S_Exit", ToolPanel);
    S_Exit->setText(QStringLiteral("关闭"));
    S_Save = named<QPushButton>("S_Save", ToolPanel);
    S_Save->setText(QStringLiteral("保存"));
    S_Cut = named<QPushButton>("S_Cut", ToolPanel);
    S_Cut->setText(QStringLiteral("裁剪"));
    S_Restore = named<QPushButton>("S_Restore", ToolPanel);
    S_Restore->setText(QStringLiteral("恢复"));
    GroupBox1 = named<QGroupBox>("GroupBox1", ToolPanel);
    GroupBox1->setTitle(QStringLiteral("缩放"));
    auto *zoom = new QHBoxLayout(GroupBox1);
    TrackBar1 = named<QSlider>("TrackBar1", GroupBox1);
    TrackBar1->setOrientation(Qt::Horizontal);
    // The range matches the clamp in PhotoView::setZoom; 100 shows the picture at its own size.
    TrackBar1->setRange(1, 500);
    TrackBar1->setValue(100);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    CheckBox4 = named<QCheckBox>("CheckBox4", GroupBox1);
    CheckBox4->setText(QStringLiteral("Fit"));
    zoom->addWidget(TrackBar1);
    zoom->addWidget(CheckBox4);
    // TFrmPicture relies on this order when it inserts Browse at index 2.
    for (QWidget *w : std::initializer_list<QWidget *>{S_Exit, S_Save, S_Cut, S_Restore})
        tools->addWidget(w);
    tools->addWidget(GroupBox1, 1);
    layout->addWidget(ToolPanel);
    ViewArea = named<QScrollArea>("ViewArea", body);
    ImageEnView1 = named<PhotoView>("ImageEnView1", ViewArea);
    ViewArea->setWidget(ImageEnView1);
    // The view keeps the size it computes from the zoom, so a zoomed picture scrolls instead of
    // being squeezed into the area.
    ViewArea->setWidgetResizable(false);
    QPalette p = ViewArea->palette();
    p.setColor(QPalette::Window, kFormColour);
    ViewArea->setPalette(p);
    ViewArea->setBackgroundRole(QPalette::Window);
    layout->addWidget(ViewArea, 1);

    connect(S_Exit, &QPushButton::clicked, this, &PhotoDialog::S_ExitClick);
    connect(S_Save, &QPushButton::clicked, this, &PhotoDialog::S_SaveClick);
    connect(S_Cut, &QPushButton::clicked, this, &PhotoDialog::S_CutClick);
    connect(S_Restore, &QPushButton::clicked, this, &PhotoDialog::S_RestoreClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &PhotoDialog::TrackBar1Change);
    // Wheel zoom moves the slider, whose valueChanged then calls TrackBar1Change with the zoom the
    // view already has.
    connect(ImageEnView1, &PhotoView::zoomChanged, TrackBar1, &QSlider::setValue);
}

void PhotoDialog::showPicture(const QImage &image)
{
    // Kept apart from the view so that cuts, which replace only the view's picture, can be undone
    // by Restore.
    m_original = image;
    ImageEnView1->setImage(image);
}

void PhotoDialog::TrackBar1Change(int position)
{
    ImageEnView1->setZoom(position);
}

void PhotoDialog::S_CutClick()
{
    // With no picture ever shown, Cut, Save and Restore all do nothing.
    if (!hasPicture())
        return;
    if (ImageEnView1->selection().isEmpty()) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg96"), QStringLiteral("尚未选择任何区域！")),
                          m_refusalIcon);
        return;
    }
    // The selection is in image pixels, so it crops the current picture directly; setImage then
    // clears it.
    ImageEnView1->setImage(CropPhoto(ImageEnView1->image(), ImageEnView1->selection()));
}

void PhotoDialog::S_SaveClick()
{
    if (!hasPicture())
        return;
    // Tests the picture after any cuts, not the original.
    if (!HasPhotoWidth(ImageEnView1->image())) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg97"),
                                            QStringLiteral("照片尺寸不对，请选择合适的图片范围裁剪后保存！")),
                          m_refusalIcon);
        return;
    }
    // Set before accept so the caller can read photoJpeg() once the dialog has closed.
    m_saved = PhotoJpeg(ImageEnView1->image());
    accept();
}

void PhotoDialog::S_RestoreClick()
{
    if (hasPicture())
        ImageEnView1->setImage(m_original);
}

void PhotoDialog::S_ExitClick()
{
    reject();
}

TFrmPicture::TFrmPicture(QWidget *parent, const QByteArray &current)
    : PhotoDialog(parent, QStringLiteral("FrmPicture"), QStringLiteral("照片处理"), QSize(627, 673), 1)
{
    S_Select = named<QPushButton>("S_Select", ToolPanel);
    S_Select->setText(QStringLiteral("浏览"));
    // Relies on ToolPanel's layout being the QHBoxLayout from PhotoDialog's constructor; index 2
    // puts Browse after Exit and Save.
    static_cast<QHBoxLayout *>(ToolPanel->layout())->insertWidget(2, S_Select);
    connect(S_Select, &QPushButton::clicked, this, &TFrmPicture::S_SelectClick);
    QImage image;
    // When there is no stored JPEG or it does not decode, Images/Temp.png is shown if it exists;
    // otherwise the dialog opens with no picture.
    if (!current.isEmpty() && image.loadFromData(current, "JPEG"))
        showPicture(image);
    else if (const QString preset = platform::appFile(QStringLiteral("Images/Temp.png")); QFileInfo::exists(preset))
        showPicture(QImage(preset));
}

bool TFrmPicture::loadFile(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file's metadata, so camera pictures appear upright
    // before cropping.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        // The file name, without its folder, fills the %s.
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("NotAPicture"),
                                                                 QStringLiteral("这个文件不是图片：%s")),
                                               {QFileInfo(path).fileName()}),
                          1);
        return false;
    }
    showPicture(image);
    return true;
}

void TFrmPicture::S_SelectClick()
{
    core::FileChoice choice;
    choice.parent = this;
    choice.filter = QStringLiteral("Pictures|*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff;*.gif");
    // An empty path means the chooser was cancelled.
    const QString path = core::ChooseFile(choice);
    if (!path.isEmpty())
        loadFile(path);
}

} // namespace personnel
