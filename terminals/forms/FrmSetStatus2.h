#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/protocol/StatusSwitchCodec.h"

#include <array>
#include <functional>

class QComboBox;
class QPushButton;
class QTimeEdit;

namespace terminals {

// Status switching by weekday (`TFrmSetStatus2`): eight windows of one weekday, each with its own
// status 0-7; a window without a status goes to the terminal as zeros. Get and Set need a weekday.
class TFrmSetStatus2 : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSetStatus2(QWidget *parent = nullptr);

    std::function<bool(int weekday, WeekdaySwitch &out)> readWeekday;
    std::function<bool(int weekday, const WeekdaySwitch &in)> writeWeekday;

    void setStatusNames(const QStringList &names); // the first eight are offered
    WeekdaySwitch fields() const;
    void showWeekday(const WeekdaySwitch &w);

    QComboBox *C_sn;
    std::array<QComboBox *, 8> C_Status{};        // C_Status1 ... 8
    std::array<QTimeEdit *, 16> DateTimePicker{}; // window n: 2n-1 start, 2n end
    QPushButton *S_Get, *S_Set, *S_Exit;

public slots:
    void S_GetClick();
    void S_SetClick();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
