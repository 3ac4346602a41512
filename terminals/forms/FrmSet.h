#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/face/FaceOperations.h"
#include "terminals/protocol/ParamPages.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace terminals {

// The terminal parameter dialog (`TFrmSet`). It shows what the terminal holds; when that could not
// be read it says so and keeps OK disabled until the operator edits a field or chooses the
// defaults, so values nobody read or set are never sent. OK hands a snapshot of the fields to
// onSend (batch code 32).
class TFrmSet : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSet(QWidget *parent = nullptr);

    // The values read (readOk false: the read failed, the fields keep what they show).
    // magneticDisabled: the model keeps no door-contact delay.
    void showRead(const TerminalParamFields &fields, bool readOk, bool magneticDisabled);
    // A face terminal's values: the recognition level in E_ver and the administrator password in
    // E_pass. It keeps nothing of the other fields, so they are disabled.
    void showFaceRead(const FaceParams &params, bool readOk);
    TerminalParamFields fields() const;
    int languageIndex() const;

    std::function<void(const TerminalParamFields &fields, int languageIndex)> onSend;
    std::function<void()> onClearRecords; // S_DelRec
    std::function<void()> onInitialise;   // S_Init

    QLineEdit *E_pass, *E_Sleep, *E_vol, *E_Record, *E_Space, *E_wghead, *E_Locktime, *EdtMagnetic;
    QComboBox *E_language, *E_DTFormat, *E_TTFormat, *E_ver, *E_Workcode, *E_RealTime, *E_Ring, *E_Update,
        *E_Wiegand;
    QComboBox *cbb1, *cbb2, *cbb3, *cbb4, *cbb5;
    QGroupBox *grp1;
    QLineEdit *edt1, *edt2, *edt3;
    QLabel *L_ReadFailed;
    QPushButton *S_OK, *S_Exit, *S_default, *Button1, *Button2;

public slots:
    void S_OKClick();
    void S_defaultClick();
    void Button1Click();
    void Button2Click();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFields(const TerminalParamFields &f);
    void E_WiegandChange();
    void operatorChanged();

    QWidget *m_content = nullptr;
};

} // namespace terminals
