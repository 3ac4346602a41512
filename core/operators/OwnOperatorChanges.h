#pragma once

#include <QObject>

namespace core {

// What the operators page changed for the logged-on operator: its group's rights or its own
// departments and terminals. The parts that show what depends on them (the ribbon, the terminal
// list, the department trees) connect here. User-interface thread only.
class OwnOperatorChanges : public QObject {
    Q_OBJECT
public:
    static OwnOperatorChanges *instance();
signals:
    void rightsChanged();
    void deptsChanged();
};

} // namespace core
