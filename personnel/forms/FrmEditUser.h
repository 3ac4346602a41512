#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/people/Person.h"
#include "personnel/trees/DeptTree.h"

#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace personnel {

class CardButtons;
class FaceEnrolPage;
class FingerEnrolPage;
class QrCodePage;

// The personnel editor: a new person (EditMode 0) or an existing one (EditMode 1). The basic
// page edits Userinfo's columns, the custom-field page the fixed rows and the company's custom
// fields; the fingerprint and face pages enrol templates that Save writes, the QR page shows the
// person's code for a G9T terminal.
class TFrmEditUser : public core::TCaptionDialog {
    Q_OBJECT
public:
    // userid: the person to edit (EditMode 1); deptId: the department a new person starts in.
    TFrmEditUser(QWidget *parent, QSqlDatabase db, int editMode, const QString &userid, int deptId);

    int EditMode = 0;
    // After an existing person was saved with new templates (fingers or face): the offer to send
    // them to the terminals.
    std::function<void(const QString &userid)> onTemplatesChanged;
    // Where notes of long work go (the main window's status bar).
    std::function<void(const QString &note)> statusNote;

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
    QLineEdit *L_bh, *L_xm, *L_kh, *L_mm, *L_rybh;
    QComboBox *U_Dept, *L_zh, *L_yhlx, *L_glyz, *L_bdfs;
    QComboBox *L_xb, *L_gzzw; // the hidden controls behind custom rows 1 and 2
    QCheckBox *CB1, *CB2, *CB3;
    QGroupBox *GroupBox3;
    QRadioButton *RB1, *RB2, *RB3;
    QLabel *Img_P;
    QToolButton *img1, *SpeedButton1, *SpeedButton2, *SpeedButton3; // photo: file, camera, remove
    QTableWidget *V_CustomField;
    QPushButton *S_OK, *S_Exit, *S_New;
    QPushButton *btn2; // to the fingerprint page
    FingerEnrolPage *fingerPage;
    FaceEnrolPage *facePage;
    QrCodePage *qrPage;
    CardButtons *cards;

signals:
    void saved(const QString &userid);

public slots:
    void S_OKClick();
    void S_NewClick();
    void S_ExitClick();
    void btn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void PageControl1Change(int page);
    // Checks on leaving an edit, before Save repeats them: the number, the card, the personnel number.
    void L_bhExit();
    void L_khExit();
    void L_rybhExit();

    // Cancel by any way (S_Exit, the close picture, Escape).
    void reject() override;

protected:
    void FormShow() override;

private:
    void buildBasicPage();
    void buildCustomPage();
    void fillRows();
    void loadPerson(const QString &userid);
    void selectDept(int deptId);
    void U_DeptChange();
    bool collect(Person &person, QStringList &customValues);
    void refuse(const QString &message, QWidget *focus);
    QStringList fixedKeys() const;
    void buildEnrolment();
    void showStoredFingers();
    bool saveTemplates(const QString &userid);
    void setPhoto(const QByteArray &jpeg);

    QSqlDatabase m_db;
    DeptTreeModel m_depts;
    Person m_person;       // the columns this form does not show keep their values
    Person m_shown;        // the form read back right after loading: what the operator left untouched
    bool m_shownTaken = false;
    QStringList m_customNames;
    QByteArray m_picture;
    int m_startDept = 1;
    bool m_filled = false;
};

} // namespace personnel
