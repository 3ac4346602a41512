#pragma once

#include <QColor>
#include <QDialog>

class QLabel;

namespace core {

// The skin the main window's skin buttons chose; dialogs paint their caption bar with it.
enum class DialogSkin { None, Blue, Black, Silver };
inline constexpr DialogSkin kDefaultDialogSkin = DialogSkin::Blue;
void setDialogSkin(DialogSkin skin);
DialogSkin dialogSkin();
// The colour of the caption text (the main window's ribbon group-header font).
inline constexpr QColor kDefaultDialogCaptionTextColor = QColor(21, 66, 139);
void setDialogCaptionTextColor(const QColor &color);

// Moves a window as if its title bar had been grabbed.
void DragForm(QWidget *window);

// The caption bar of a dialog in the current skin: the label shows the window caption, centred;
// the picture "Images/<skin>.png" fills the bar when the file exists; the dialog takes the
// skin's colour.
void SkinDialogCaption(QWidget *form, QLabel *label, QLabel *image);

// The base of every dialog: borderless, with a caption bar (Panel1) of 30 pixels holding the
// stretched skin picture I_Caption, the title L_Caption and, when asked for, the close picture
// I_Caption2. Pressing on the picture or the title drags the dialog. Showing it translates it
// (section = its objectName) and paints the bar; a change of language while it is open
// translates it again. Alt alone is swallowed.
class TCaptionDialog : public QDialog {
    Q_OBJECT
public:
    TCaptionDialog(QWidget *parent, const QString &name, const QString &caption, QSize clientSize, bool closePicture);

    QWidget *Panel1 = nullptr;
    QLabel *I_Caption = nullptr;
    QLabel *L_Caption = nullptr;
    QLabel *I_Caption2 = nullptr;

protected:
    // Runs when the dialog is shown and after a change of language, once the texts are in.
    virtual void FormShow() {}

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Centres the dialog on its owner (or the screen) after it has changed its size.
    void centreOnOwner();

private slots:
    void I_Caption2Click();
    void retranslate();

private:
    void translateAndSkin();
};

} // namespace core
