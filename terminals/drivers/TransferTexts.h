#pragma once

#include <QString>

namespace terminals {

// The memo texts of the people and template transfers, taken on the user-interface thread when the
// batch is posted.
struct TransferTexts {
    QString Msg17;  // backing up the people failed
    QString Msg18;  // people read, total %d, read %d
    QString Msg19;  // writing them into the database
    QString Msg20;  // downloading template %d failed
    QString Msg22;  // people backed up
    QString Msg25;  // templates downloaded
    QString Msg26;  // deleting failed
    QString Msg27;  // people deleted from the terminal
    QString Msg33;  // people and templates uploaded
    QString Msg34;  // people uploaded
    QString Msg35;  // uploading template %d failed
    QString Msg39;  // people restored
    QString Msg49;  // no people
    QString Msg101; // no people of this terminal in the database
    QString Msg120; // restoring the people failed
    QString Msg121; // uploading the people failed
    QString BadPassword;     // a password of other than 1 to 6 digits: the person is not sent
    QString BadCard;         // a card that is no 32-bit number
    QString BadUserId;       // an id the terminal cannot hold
    QString TemplateTooShort; // template %d is incomplete and was not sent
    QString NoTemplate;      // uploading with templates, but the person has none stored
    QString DeleteCode;      // the terminal answered the deletion with code %d
    QString NoRightHere;     // a selected person without a right on this terminal: skipped
    QString SentCount;       // sent %d, skipped %d
    QString DeletedCount;    // deleted %d, skipped %d
    QString ReadCount;       // read %d, skipped %d
    QString NobodyHandled;   // nobody was handled on this terminal
    QString NobodyHasRight;  // nobody holds a right on this terminal: set them with the rights command

    static TransferTexts current();
    static TransferTexts builtIn();
};

} // namespace terminals
