#pragma once

#include "core/forms/CaptionDialog.h"
#include "terminals/photos/PhotoStore.h"

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace terminals {

// The punch photos of one terminal (`Tfrmphotomang`): list them, fetch the selected ones into the
// terminal's own photo folder, delete the selected ones or all of them (after a question).
class Tfrmphotomang : public core::TCaptionDialog {
    Q_OBJECT
public:
    Tfrmphotomang(QWidget *parent, PhotoStore store);

    // Terminal work on the open link.
    std::function<bool(std::vector<QByteArray> &keys)> listPhotos; // keys so far stay on failure
    std::function<bool(const QByteArray &key, QByteArray &jpeg)> fetchPhoto;
    std::function<void(const QByteArray &key)> deletePhoto;
    std::function<void()> deleteAllPhotos;
    std::function<QString(quint64 userId)> personName;

    enum Column { ColNo, ColUser, ColName, ColTime, ColSaved, ColKey, ColumnCount };

    QTableView *cxgrdbtblvwGrid1DBTableView1;
    QStandardItemModel *kbmtbl1;
    QProgressBar *gPB_1;
    QLabel *img6, *lblCaption;
    QPushButton *btnS_ReadInfo, *btnS_ReadFile, *btnS_Delsel, *btnS_Delall;

public slots:
    void btnS_ReadInfoClick();
    void btnS_ReadFileClick();
    void btnS_DelselClick();
    void btnS_DelallClick();
    void ShowCurrentPhoto();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<int> selectedRows() const; // in selection order
    // Tells the operator and returns false when a row's key text is not a photo key.
    bool keysValid(const std::vector<int> &rows) const;
    QString keyTextOf(int row) const;
    void markSaved(int row);

    PhotoStore m_store;
    QWidget *m_content;
};

} // namespace terminals
