#pragma once

#include "core/forms/CaptionDialog.h"

class QPushButton;

namespace core {

// The information box: an alert picture, the message and OK. Escape and Enter close it too.
class TFrmInfo : public TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmInfo(QWidget *parent = nullptr);

    // The caption, the message and "Images/Alert_<icon>.png" when that file exists.
    void setMessage(const QString &caption, const QString &message, int icon);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void Button1Click();
};

} // namespace core
