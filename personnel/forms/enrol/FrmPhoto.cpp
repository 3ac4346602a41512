/*
 * A camera dialog built on PhotoDialog: it adds a take button to the dialog's tool panel and a
 * camera panel above it, lists the video inputs in C_sxt and streams the chosen camera through a
 * capture session into a video sink. Each frame is kept in m_frame and shown scaled in
 * VideoWindow1; S_Take hands the latest frame, as RGB32, to showPicture. With no camera the tool
 * panel is disabled and no session is made, so C_sxtChange, which uses m_session, is never
 * reached.
 */
#include "personnel/forms/enrol/FrmPhoto.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "personnel/forms/enrol/PhotoView.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>

namespace personnel {

using core::named;

TFrmPhoto::TFrmPhoto(QWidget *parent)
    : PhotoDialog(parent, QStringLiteral("FrmPhoto"), QStringLiteral("照片拍摄"), QSize(736, 742), 2)
{
    Panel2 = ToolPanel;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    S_Take = named<QPushButton>("S_Take", Panel2);
    S_Take->setText(QStringLiteral("拍照"));
    // Goes in at position 2 of the tool panel's horizontal layout.
    static_cast<QHBoxLayout *>(Panel2->layout())->insertWidget(2, S_Take);

    auto *camera = named<QWidget>("CameraPanel", this);
    auto *row = new QHBoxLayout;
    Label1 = named<QLabel>("Label1", camera);
    Label1->setText(QStringLiteral("摄像头设备"));
    C_sxt = named<QComboBox>("C_sxt", camera);
    C_sxt->setProperty("Tag", 1);
    C_sxt->setMinimumWidth(200);
    L_NoCamera = named<QLabel>("L_NoCamera", camera);
    L_NoCamera->setProperty("Tag", 1);
    row->addWidget(Label1);
    row->addWidget(C_sxt);
    row->addWidget(L_NoCamera, 1);
    VideoWindow1 = named<QLabel>("VideoWindow1", camera);
    VideoWindow1->setProperty("Tag", 1);
    VideoWindow1->setMinimumSize(320, 240);
    VideoWindow1->setAlignment(Qt::AlignCenter);
    VideoWindow1->setStyleSheet(QStringLiteral("background: black;"));
    auto *cameraLayout = new QVBoxLayout(camera);
    cameraLayout->addLayout(row);
    cameraLayout->addWidget(VideoWindow1);
    // Placed first in the layout that holds the tool panel, so the camera sits above it.
    static_cast<QVBoxLayout *>(ToolPanel->parentWidget()->layout())->insertWidget(0, camera);

    connect(S_Take, &QPushButton::clicked, this, &TFrmPhoto::S_TakeClick);

    // A preset picture is shown when the file exists; otherwise the view starts empty.
    if (const QString preset = platform::appFile(QStringLiteral("Images/Temp.png")); QFileInfo::exists(preset))
        showPicture(QImage(preset));
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    // No camera: the whole tool panel, take button included, is disabled and m_session stays null.
    if (cameras.isEmpty()) {
        Panel2->setEnabled(false);
        L_NoCamera->setText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("NoCamera"), QStringLiteral("没有找到摄像头。")));
        return;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    m_session->setVideoSink(m_sink.get());
    // A frame that fails to convert leaves the last picture on screen but empties m_frame, so
    // S_Take ignores clicks until the next good frame.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame.toImage();
        if (!m_frame.isNull())
            VideoWindow1->setPixmap(QPixmap::fromImage(m_frame).scaled(VideoWindow1->size(), Qt::KeepAspectRatio));
    });
    for (const QCameraDevice &device : cameras)
        C_sxt->addItem(device.description(), QVariant::fromValue(device));
    // The first addItem already made index 0 current before this connect, and setCurrentIndex(0)
    // then emits nothing, so the first camera is started by the explicit call below.
    connect(C_sxt, &QComboBox::currentIndexChanged, this, &TFrmPhoto::C_sxtChange);
    C_sxt->setCurrentIndex(0);
    C_sxtChange(0);
}

void TFrmPhoto::C_sxtChange(int index)
{
    // The old camera is stopped before the unique pointer replaces and destroys it.
    if (m_camera)
        m_camera->stop();
    m_camera = std::make_unique<QCamera>(C_sxt->itemData(index).value<QCameraDevice>());
    m_session->setCamera(m_camera.get());
    m_camera->start();
}

void TFrmPhoto::S_TakeClick()
{
    if (m_frame.isNull())
        return;
    // The kept frame is converted to RGB32 before it becomes the picture; a null frame returns
    // early above.
    showPicture(m_frame.convertToFormat(QImage::Format_RGB32));
    ImageEnView1->setFocus();
}

} // namespace personnel
