#pragma once

#include <QString>

namespace terminals::usb {

// The language texts of the disk transfers, read on the user-interface thread before a job runs.
struct UsbTexts {
    QString noRecordFiles;   // Msg195
    QString noUserFiles;     // Msg196
    QString backupStart;     // Msg198
    QString usersSavedTo;    // Msg199
    QString templatesSavedTo; // Msg200
    QString backupDone;      // Msg201
    QString unknownPerson;   // Msg203
    QString duplicate;       // Msg204
    QString readingRecords;  // Msg206
    QString badFile;         // Msg207
    QString recordsSummary;  // Msg208, %d %d
    QString readingUsers;    // Msg209
    QString usersSummary;    // Msg210, %d %d
    QString readingTemplates; // Msg211
    QString templatesSummary; // Msg212, %d %d
    QString completed;       // CommProcess2
    QString stopped;         // CommProcess3
    QString failed;          // the end of a transfer some part of which failed
    QString shortOfCount;    // %d announced, %d present
    QString badCsvLine;      // %d line number, %s line
    QString databaseError;   // %s
    QString personNotWritten; // %s user id
    QString writeFailed;     // %s path, %s reason
    QString cannotOpen;      // %s path
    QString notRegularFile;  // %s path
    QString fileTooLarge;    // %s path, %d most bytes
    QString moreRefused;     // %d lines not shown
    QString badMachineFolder; // %s folder
    QString userRefused;     // %s user id, %s cause
    QString badUserid;       // PersonBadUserid
    QString badNameText;     // PersonBadNameText
    QString nameTooLong;     // PersonNameTooLong
    QString recordsNotStored; // RecordStoreFailed, %s the database's error
    QString peopleNotStored;  // UsbPeopleStoreFailed, %s the database's error

    static UsbTexts load(); // from the language file
};

} // namespace terminals::usb
