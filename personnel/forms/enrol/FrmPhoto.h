#pragma once

#include "personnel/forms/enrol/FrmPicture.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QVideoSink>
#include <memory>

class QComboBox;
class QLabel;

namespace personnel {

// Takes a photo with a camera: the live picture, Take copies the current frame into the view.
// Without a camera the tool panel (Panel2) is disabled and a line says so.
class TFrmPhoto : public PhotoDialog {
    Q_OBJECT
public:
    explicit TFrmPhoto(QWidget *parent);

    QWidget *Panel2; // the tool panel
    QLabel *Label1, *L_NoCamera, *VideoWindow1;
    QComboBox *C_sxt;
    QPushButton *S_Take;

public slots:
    void C_sxtChange(int index);
    void S_TakeClick();

private:
    // Made only when a camera exists: the media backend complains about a session without one.
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_frame;
};

} // namespace personnel
