#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/discovery/DiscoveryFrames.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace terminals {

class Ipv4LineEdit;

// The network setting of a terminal found on the network (`TFrmUDPSet`): every field is checked
// before anything is sent; the terminal's user name and password leave only in the datagram and
// are cleared once it is sent.
class TFrmUDPSet : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmUDPSet(QWidget *parent);

    void load(const discovery::DiscoveredTerminal &terminal);
    // Sends the datagram (and wipes it); false with the error text.
    std::function<bool(QByteArray &datagram, QString *error)> onSend;

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit8, *edt2;
    Ipv4LineEdit *Edit4, *Edit5, *Edit6, *Edit7, *edt1;
    QComboBox *CB01;
    QPushButton *B_Set;

public slots:
    void B_SetClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_mac;
    QWidget *m_content = nullptr;
};

} // namespace terminals
