#pragma once

#include "core/forms/CaptionDialog.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace terminals {

// Changes the terminal's machine number (`TfrmChSid`). A number some terminal already has is
// refused (Msg86) before anything is sent; a failed write shows Msg256 and keeps the dialog open.
class TfrmChSid : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TfrmChSid(QWidget *parent = nullptr);

    std::function<bool(quint32 number)> isTaken;
    std::function<bool(quint32 number)> write; // on the open link
    std::function<void(quint32 number)> onWritten;
    std::function<void()> onWriteFailed;

    QLineEdit *edt1;
    QPushButton *btn2, *btn1;

public slots:
    void btn2Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
