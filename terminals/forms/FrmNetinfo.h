#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/commands/NetworkChange.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace terminals {

// The terminal network dialog (`TFrmNetinfo`). Every field has a check box that marks it for
// writing; OK validates every checked field before anything (Wi-Fi, dynamic DNS, the network
// record) is written.
class TFrmNetinfo : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmNetinfo(QWidget *parent = nullptr);

    // What the single-terminal network step read.
    void load(const NetworkRead &read);

    // Work on the open link (set by the launcher).
    std::function<std::optional<TDDNS>()> readDdns;
    std::function<std::optional<WifiSettings>()> readWifi;
    std::function<bool(const NetworkChangePlan &plan)> apply;
    std::function<void(const QString &ip, bool ipChecked)> onWritten; // the network record was written
    std::function<void()> onWriteFailed;
    QString terminalCaption; // for Msg99

    QCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6, *CB7, *chk1, *chk2;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit7, *edt1, *edt2, *E_Name, *E_pwd;
    QComboBox *CB6_Flag;
    QGroupBox *GroupBox2;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();
    void CB6_FlagChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    NetworkEdits edits() const;

    QWidget *m_content = nullptr;
    NetworkRead m_read;
};

} // namespace terminals
