#pragma once

#include "personnel/forms/enrol/EditorAccess.h"

#include <QObject>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace personnel {

// The editor's face page (TabSheet4): a face enrolled on a FACE terminal into the face buffer.
class FaceEnrolPage : public QObject {
    Q_OBJECT
public:
    FaceEnrolPage(QWidget *page, EditorAccess editor);

    QLabel *Label25;
    QComboBox *cbb2;
    QPushButton *S_EnrollFace;
    QPlainTextEdit *Memo1;

    bool FaceEnrolled = false;
    bool EnrolmentRan = false;

    void pageShown(); // refills the terminals

public slots:
    void S_EnrollFaceClick();

private:
    EditorAccess m_editor;
};

} // namespace personnel
