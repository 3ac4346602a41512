#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace core {

class TStretchedImage;

// The about box: the picture "Images/About.png", the notice line (its year is this year) and the
// program's lines with the version of UpdateClient.ini. Any key, a click on the picture or its
// Close button closes it.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *owner = nullptr);

    TStretchedImage *Image1;
    QLabel *Label1, *Label2;
    QPushButton *S_Close;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
};

// "2012" in a notice line replaced by the current year.
QString withCurrentYear(const QString &notice);

} // namespace core
