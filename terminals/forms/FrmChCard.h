#pragma once

#include "core/forms/CaptionDialog.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace terminals {

// The terminal's two management cards (`TfrmChCard`): the card that starts enrolling and the card
// that starts deleting; an empty field stands for no card. A failed write shows Msg256.
class TfrmChCard : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TfrmChCard(QWidget *parent = nullptr);

    std::function<bool(const QString &addCard, const QString &deleteCard)> write; // on the open link
    std::function<void(bool online)> onOnline;

    QLineEdit *edt1, *edt2;
    QPushButton *btn2, *btn3;

public slots:
    void btn2Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
