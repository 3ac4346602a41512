#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/protocol/StatusSwitchCodec.h"

#include <array>
#include <functional>

class QComboBox;
class QPushButton;
class QTimeEdit;

namespace terminals {

// Status switching by rule slot (`TFrmSetStatus`): slot 1-16 with one status 0-15 and a window per
// weekday, Monday to Sunday. Get and Set need a slot; Set also a status, else nothing happens.
class TFrmSetStatus : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSetStatus(QWidget *parent = nullptr);

    // Terminal work on the open link.
    std::function<bool(int slot, StatusSwitchSlot &out)> readSlot;
    std::function<bool(int slot, const StatusSwitchSlot &in)> writeSlot;

    void setStatusNames(const QStringList &names); // statuses 0-15
    StatusSwitchSlot fields() const;
    void showSlot(const StatusSwitchSlot &slot);

    QComboBox *C_sn, *C_Status;
    std::array<QTimeEdit *, 14> DateTimePicker{}; // DateTimePicker1 ... 14: Monday start, end, ...
    QPushButton *S_Get, *S_Set, *S_Exit;

public slots:
    void S_GetClick();
    void S_SetClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
