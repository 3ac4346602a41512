#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/params/RingTimes.h"

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace terminals {

// The bell-time dialog (`TFrmSetRing`): the list of "MachineInfo.dat" [RingTime], edited here; OK
// hands the rows and the first free slot to onSend (batch code 33), then saves the file.
class TFrmSetRing : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSetRing(QWidget *parent = nullptr);

    void LoadRingTimes(const QString &file);
    std::vector<BellRow> rows() const;

    std::function<void(const std::vector<BellRow> &rows, int firstFreeSlot)> onSend;

    QTreeWidget *ListView1;
    QLineEdit *T_Ringtime;
    std::array<QCheckBox *, 7> CB{}; // CB1 Monday ... CB7 Sunday
    QPushButton *S_Add, *S_Del, *S_OK, *S_Exit;

public slots:
    void S_AddClick();
    void S_DelClick();
    void S_OKClick();
    void ListView1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addRow(const BellRow &row);
    int editorMask() const;

    QWidget *m_content = nullptr;
    QString m_file;
    int m_firstFreeSlot = 1;
};

} // namespace terminals
