#pragma once

#include <QLineEdit>

namespace terminals {

// A line edit for a dotted IPv4 address: every key goes through ApplyIpv4Key, so the terminal
// panel's and the setup wizard's address edits behave alike.
class Ipv4LineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace terminals
