#pragma once

#include "core/dialogs/OperatorUi.h"
#include "core/forms/CaptionDialog.h"

class QCheckBox;
class QPushButton;

namespace core {

// The confirmation box: the message, OK and Cancel, and a check box when asked for. Enter is
// OK; Escape, Cancel and the close picture only close it.
class TFrmSure : public TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSure(QWidget *parent = nullptr);

    void setRequest(const SureRequest &request);
    // How the box was left; valid once it has closed.
    SureAnswer answer() const { return m_answer; }

    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;

public slots:
    void done(int result) override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void Button1Click();
    void Button2Click();

private:
    QString m_checkCaption; // the caller's caption for the check box; empty keeps the box's own
    SureAnswer m_answer;
};

} // namespace core
