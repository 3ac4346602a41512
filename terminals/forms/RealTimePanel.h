#pragma once

#include "terminals/realtime/LiveGridModel.h"

#include <QWidget>

class QLabel;

namespace terminals {

// The live person view of real-time mode inside `Panel4`: `R_Userid`, `R_Name`, `R_Dept` and the
// photo `ImageEn1` (the person's picture, else "Images/NoPhoto.jpg", hidden without it).
class RealTimePanel : public QWidget {
    Q_OBJECT
public:
    explicit RealTimePanel(QWidget *panel4);

    // The person of the newest punch; nothing found: the user id and empty texts.
    void showPerson(const QString &userId, const std::optional<LivePerson> &person);

    QLabel *R_Userid;
    QLabel *R_Name;
    QLabel *R_Dept;
    QLabel *ImageEn1;
};

} // namespace terminals
