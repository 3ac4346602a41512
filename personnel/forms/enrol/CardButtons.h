#pragma once

#include "personnel/enrol/CardRecord.h"
#include "personnel/enrol/CardSession.h"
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
// a USB terminal), btn1 writes the person onto a card. The desktop reader is used on a thread of
// its own (CardSession): the window goes on when the card does not answer in time, and refuses a
// new card command while the reader is still busy.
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
    // A session of the desktop reader for one operation; false (told) while the reader is busy.
    bool startSession(const std::function<bool(CardSession &)> &start);
    void readThroughUsbTerminal();
    void written(const CardSession::Outcome &outcome);
    void cardRead(const CardSession::Outcome &outcome);

    EditorAccess m_editor;
    QString m_hint; // Label27's text while no write runs
    CardSession *m_session = nullptr;
    QLineEdit *m_cardNumber;
    std::function<CardPerson()> m_person;
};

} // namespace personnel
