#pragma once

#include "core/database/DbDateTime.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace attendance {

// A punch the person forgot, stored by hand (Checked stays 0) and logged as added.
struct ForgottenPunch {
    QString userId;
    core::DbDateTime checkTime;
    int status = 0;
    int workCode = 0;
    QString whys;   // the edit log's reason
    QString opName; // the logged-on operator
};

enum class ForgottenPunchResult { Stored, Exists, Failed };

// The punch and its edit-log row in one transaction; a punch of that person at that second is
// refused (Exists) and nothing is written.
ForgottenPunchResult StoreForgottenPunch(QSqlDatabase db, const ForgottenPunch &punch);

// The collective late arrival (status 0) or early departure (status 1): each person's punches
// from `from` to `to` (both included) are removed and one punch at `corrected` is stored (Checked),
// every change logged.
struct CollectiveCorrection {
    core::DbDateTime from, to, corrected;
    int newStatus = 0;
    QString whys;
    QString opName;
};

struct CollectiveOutcome {
    int corrected = 0;
    QStringList failed; // people whose corrected punch could not be stored: their punches stay
};

// One transaction per person (removals, new punch, log rows); `progress` after each person.
CollectiveOutcome CorrectCollectively(QSqlDatabase db, const QStringList &userIds, const CollectiveCorrection &correction,
                                      const std::function<void(int done)> &progress = {});

} // namespace attendance
