#pragma once

#include "core/forms/CaptionDialog.h"

#include <QByteArray>
#include <QImage>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QSlider;

namespace personnel {

class PhotoView;

// What the two photo dialogs share: the view with zoom and selection, Cut, Restore, Save and Exit.
// A saved photo is the JPEG of a picture 150 pixels wide at 300 DPI (photoJpeg()).
class PhotoDialog : public core::TCaptionDialog {
    Q_OBJECT
public:
    PhotoDialog(QWidget *parent, const QString &name, const QString &caption, QSize size, int refusalIcon);

    QWidget *ToolPanel;
    QPushButton *S_Exit, *S_Save, *S_Cut, *S_Restore;
    QGroupBox *GroupBox1;
    QSlider *TrackBar1;
    QCheckBox *CheckBox4;
    QScrollArea *ViewArea;
    PhotoView *ImageEnView1;

    const QByteArray &photoJpeg() const { return m_saved; }
    bool hasPicture() const { return !m_original.isNull(); }

public slots:
    void S_CutClick();
    void S_SaveClick();
    void S_RestoreClick();
    void S_ExitClick();
    void TrackBar1Change(int position);

protected:
    void showPicture(const QImage &image); // the picture every Restore goes back to

private:
    QImage m_original;
    QByteArray m_saved;
    int m_refusalIcon;
};

// Prepares a photo from a picture file (or the person's current photo).
class TFrmPicture : public PhotoDialog {
    Q_OBJECT
public:
    // current: the person's photo as stored (JPEG), empty when none.
    TFrmPicture(QWidget *parent, const QByteArray &current);

    QPushButton *S_Select;

    // Loads a picture file; a file that is no picture is refused with a message.
    bool loadFile(const QString &path);

public slots:
    void S_SelectClick();
};

} // namespace personnel
