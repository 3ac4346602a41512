#pragma once

#include "personnel/enrol/FingerScanner.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/forms/enrol/EditorAccess.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace personnel {

// The editor's fingerprint page (TabSheet3): enrolment on the desktop scanner (USB) or on a
// terminal (Network) into the shared buffers; the editor's Save writes them.
class FingerEnrolPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;
    static constexpr int kTickMs = 5;

    FingerEnrolPage(QWidget *page, EditorAccess editor);
    ~FingerEnrolPage() override;

    QRadioButton *rb4, *rb5;
    QComboBox *cbb1;
    QStackedWidget *pnlStack;
    QWidget *pnl1, *pnl2;
    QLabel *Image2, *Image3;
    QPlainTextEdit *mmo1;
    QGroupBox *GroupBox2;
    QCheckBox *CB_Finger1, *CB_Finger2;
    QPushButton *S_Enroll1, *S_Enroll2;
    QLabel *L_Info, *Label21, *L_NetNote;
    QString m_infoHint; // what L_Info shows until the scanner says something
    QTimer tmr1;

    bool Finger1Enrolled = false;
    bool Finger2Enrolled = false;
    bool TemplatesChanged = false;
    bool EnrolmentRan = false;

    void showStoredFingers(bool first, bool second);
    void pageShown(bool shown); // the page came to the front (true) or another did
    void translate();
    void cancel();              // the editor closes: a running enrolment ends, the scanner closes
    bool enrolling() const { return m_enrol != nullptr; }

public slots:
    void S_Enroll1Click();
    void S_Enroll2Click();
    void tmr1Timer();
    void rb4Click();
    void rb5Click();

private:
    bool openScanner();
    void closeScanner();
    void enrol(int finger); // 0 or 1
    void scannerEnroll(int finger);
    void terminalEnroll(int finger);
    void tick();
    void setEnrolButtons(bool enabled);
    void finished(int finger, bool enrolled);

    EditorAccess m_editor;
    std::unique_ptr<IFingerScanner> m_scanner;
    std::unique_ptr<ScannerEnroll> m_enrol;
    int m_enrolFinger = 0;
    QTimer m_tick;
};

} // namespace personnel
