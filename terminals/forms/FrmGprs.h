#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/protocol/WirelessCodec.h"

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace terminals {

// The mobile-network settings (`Tfrmgprs`). The record is written back in the layout it was read
// in (layout 2 allows a longer APN and shorter user name and password); a failed write shows Msg256.
class Tfrmgprs : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit Tfrmgprs(QWidget *parent = nullptr);

    void load(const MobileSettings &settings);
    MobileSettings fields() const; // what "Set" writes

    std::function<bool(const QByteArray &record)> write; // on the open link
    std::function<void(bool online)> onOnline;

    QLineEdit *GPRSName, *EUserName, *EPassword;
    QCheckBox *TBEnabled;
    std::array<QSpinBox *, 4> SEsIP{}; // SEsIP01 ... SEsIP04
    std::array<QSpinBox *, 4> SEIP{};  // SEIP01 ... SEIP04
    QSpinBox *SEIPPort;
    QPushButton *BOK, *BCancel;

public slots:
    void BOKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
