#pragma once

#include "personnel/enrol/CardRecord.h"
#include "personnel/forms/enrol/EditorAccess.h"

#include <QObject>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace terminals {
class IScsiDriveSource;
}

namespace personnel {

// The editor's card buttons: Btn3 reads a card's serial into the card number (desktop reader, else
// a USB terminal), btn1 writes the person onto a card.
class CardButtons : public QObject {
    Q_OBJECT
public:
    // person: the editor's fields as a card carries them (templates and terminal password are
    // filled here). cardNumber: L_kh.
    CardButtons(QWidget *parent, EditorAccess editor, QLineEdit *cardNumber, std::function<CardPerson()> person);

    QPushButton *Btn3, *btn1;
    QLabel *Label27;

    // The USB drives a terminal may be; the system's SCSI generic nodes unless set.
    static void setUsbDrives(std::shared_ptr<terminals::IScsiDriveSource> drives);

public slots:
    void Btn3Click();
    void btn1Click();

private:
    EditorAccess m_editor;
    QLineEdit *m_cardNumber;
    std::function<CardPerson()> m_person;
};

} // namespace personnel
