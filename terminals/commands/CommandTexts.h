#pragma once

#include <QString>

namespace terminals {

// The language texts the terminal commands write into the progress memo. A job takes them when it
// is posted, on the user-interface thread, so that the worker never reads the language files.
struct CommandTexts {
    QString Msg13;  // setting the parameters failed
    QString Msg14;  // parameters set
    QString Msg15;  // reading records failed
    QString Msg16;  // reading records done, total %d, read %d
    QString RecordStoreFailed; // the records read could not be stored: %s
    QString Msg46;  // reading the parameters failed
    QString Msg47;  // no new records
    QString Msg48;  // no records
    QString Msg119; // reading the record counts failed
    QString Msg165; // reading the model failed
    QString Msg1;   // setting the time failed
    QString Msg2;   // time set
    QString Msg3;   // initialising failed
    QString Msg4;   // initialised
    QString Msg99;  // the model has no such function
    QString Msg116; // records deleted
    QString Msg117; // deleting the records failed
    QString Msg7;   // setting the bell times failed
    QString Msg8;   // bell times set
    QString Msg170; // setting the status names failed
    QString Msg171; // status names set
    QString Msg143; // a message for everybody
    QString Msg144; // a private message
    QString FaceServerUnavailable; // this build has no face-terminal server

    static CommandTexts current(); // from the current language file
    static CommandTexts builtIn();
};

} // namespace terminals
