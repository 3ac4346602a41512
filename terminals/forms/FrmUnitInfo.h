#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/commands/UnitInfo.h"

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

namespace terminals {

// The terminal information dialog (`TFrmUnitInfo`): counts, firmware and serial number, read again
// by "获取(&O)". read gives what the terminal answered; a failed read shows Msg139 and onOffline runs.
class TFrmUnitInfo : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmUnitInfo(QWidget *parent = nullptr);

    std::function<UnitInfo()> read;
    std::function<void(bool online)> onOnline;

    std::array<QLineEdit *, 8> Edit{}; // Edit1 ... Edit8
    QPushButton *S_Get, *S_Exit;

public slots:
    void S_GetClick();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content = nullptr;
    bool m_shown = false;
};

} // namespace terminals
