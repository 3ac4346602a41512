/*
 * A dialog that manages one terminal's punch photos through callbacks its owner assigns:
 * listPhotos, fetchPhoto, deletePhoto, deleteAllPhotos and personName. Reading the list rebuilds a
 * table with one row per key, and each row's hidden key column is what every later action reads
 * back. Fetching saves JPEG data into m_store and sets the row's Saved mark. Deleting removes
 * photos from the terminal, the store and the table. Whenever the current row changes, the preview
 * shows that row's file from the store, if one exists.
 */
#include "terminals/forms/FrmPhotoMang.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "terminals/photos/PhotoKey.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace terminals {

namespace {

// Height of the caption strip drawn by TCaptionDialog; resizeEvent places the content below it.
constexpr int kCaptionHeight = 30;

constexpr auto button = core::captioned<QPushButton>;

} // namespace

Tfrmphotomang::Tfrmphotomang(QWidget *parent, PhotoStore store)
    : TCaptionDialog(parent, QStringLiteral("frmphotomang"), QStringLiteral("Photo Manage"), QSize(720, 460), true),
      m_store(std::move(store))
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    lblCaption = core::named<QLabel>("lblCaption", m_content);
    lblCaption->setText(QStringLiteral("Photo Manage"));
    outer->addWidget(lblCaption);

    // The ColKey column holds the key text that keyTextOf reads back; the view hides it.
    kbmtbl1 = new QStandardItemModel(0, ColumnCount, this);
    kbmtbl1->setObjectName(QStringLiteral("kbmtbl1"));
    kbmtbl1->setHorizontalHeaderLabels({QStringLiteral("NO"), QStringLiteral("Usercode"), QStringLiteral("Username"),
                                        QStringLiteral("Datetime"), QStringLiteral("Saved"), QStringLiteral("Time")});
    cxgrdbtblvwGrid1DBTableView1 = core::named<QTableView>("cxgrdbtblvwGrid1DBTableView1", m_content);
    cxgrdbtblvwGrid1DBTableView1->setModel(kbmtbl1);
    cxgrdbtblvwGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxgrdbtblvwGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxgrdbtblvwGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgrdbtblvwGrid1DBTableView1->setColumnHidden(ColKey, true);
    cxgrdbtblvwGrid1DBTableView1->verticalHeader()->hide();

    img6 = core::named<QLabel>("img6", m_content);
    img6->setFixedSize(200, 240);
    img6->setScaledContents(true);
    img6->setProperty("Tag", 1); // a picture, not a text
    auto *middle = new QHBoxLayout;
    middle->addWidget(cxgrdbtblvwGrid1DBTableView1, 1);
    middle->addWidget(img6);
    outer->addLayout(middle, 1);

    gPB_1 = core::named<QProgressBar>("gPB_1", m_content);
    gPB_1->setValue(0);
    outer->addWidget(gPB_1);
    auto *buttons = new QHBoxLayout;
    btnS_ReadInfo = button("btnS_ReadInfo", "Get image information", m_content);
    btnS_ReadFile = button("btnS_ReadFile", "Get selected images", m_content);
    btnS_Delsel = button("btnS_Delsel", "delete selected images", m_content);
    btnS_Delall = button("btnS_Delall", "Delete all images", m_content);
    for (QPushButton *b : {btnS_ReadInfo, btnS_ReadFile, btnS_Delsel, btnS_Delall})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(btnS_ReadInfo, &QPushButton::clicked, this, &Tfrmphotomang::btnS_ReadInfoClick);
    connect(btnS_ReadFile, &QPushButton::clicked, this, &Tfrmphotomang::btnS_ReadFileClick);
    connect(btnS_Delsel, &QPushButton::clicked, this, &Tfrmphotomang::btnS_DelselClick);
    connect(btnS_Delall, &QPushButton::clicked, this, &Tfrmphotomang::btnS_DelallClick);
    // The row argument of this signal is ignored; ShowCurrentPhoto reads the view's current index
    // itself.
    connect(cxgrdbtblvwGrid1DBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tfrmphotomang::ShowCurrentPhoto);
}

void Tfrmphotomang::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

QString Tfrmphotomang::keyTextOf(int row) const
{
    // Precondition: row must exist in kbmtbl1, because item() is dereferenced directly.
    return kbmtbl1->item(row, ColKey)->text();
}

void Tfrmphotomang::markSaved(int row)
{
    // Sets the check mark when the store already holds this key and clears it otherwise, so it is
    // called both while filling the table and after each save.
    kbmtbl1->item(row, ColSaved)->setText(m_store.has(keyTextOf(row)) ? QStringLiteral("√") : QString());
}

std::vector<int> Tfrmphotomang::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : cxgrdbtblvwGrid1DBTableView1->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

bool Tfrmphotomang::keysValid(const std::vector<int> &rows) const
{
    for (int row : rows) {
        // Stops at the first bad key, so no terminal call is made for any row when one of them is
        // rejected.
        if (!PhotoKeyFromText(keyTextOf(row))) {
            core::ShowInfoBox(core::MsgCaption1,
                              core::messageText("PhotoKeyInvalid", "图像编号不合法，必须是 18 位十六进制数字！") + QLatin1Char('\n')
                                  + keyTextOf(row),
                              1);
            return false;
        }
    }
    return true;
}

void Tfrmphotomang::btnS_ReadInfoClick()
{
    // Table, progress bar and preview are cleared first so a failed or empty read leaves nothing
    // from the previous list.
    kbmtbl1->removeRows(0, kbmtbl1->rowCount());
    gPB_1->setValue(0);
    img6->clear();
    std::vector<QByteArray> keys;
    if (listPhotos)
        listPhotos(keys); // a failed request keeps the keys received before it
    // With no keys the range becomes 0..1 rather than 0..0, which Qt would draw as a busy
    // indicator; the final value of 0 then shows an empty bar.
    gPB_1->setRange(0, std::max<int>(int(keys.size()), 1));
    for (const QByteArray &key : keys) {
        // The NO column is 1-based: the first key goes to row 0 and shows "1".
        const int row = kbmtbl1->rowCount();
        const quint64 userId = PhotoKeyUserId(key);
        QList<QStandardItem *> items;
        items << new QStandardItem(QString::number(row + 1)) << new QStandardItem(QString::number(userId))
              << new QStandardItem(personName ? personName(userId) : QString())
              << new QStandardItem(PhotoKeyTimeText(key)) << new QStandardItem() << new QStandardItem(PhotoKeyText(key));
        kbmtbl1->appendRow(items);
        markSaved(row);
    }
    gPB_1->setValue(int(keys.size()));
}

void Tfrmphotomang::btnS_ReadFileClick()
{
    const std::vector<int> rows = selectedRows();
    // Returns without action when nothing is selected, fetchPhoto is unset, or any selected key is
    // rejected.
    if (rows.empty() || !fetchPhoto || !keysValid(rows))
        return;
    gPB_1->setRange(0, int(rows.size()));
    gPB_1->setValue(0);
    int done = 0;
    for (int row : rows) {
        const QString keyText = keyTextOf(row);
        QByteArray jpeg;
        // keysValid has accepted every selected key, so value() has something to return. A failed
        // fetch or a failed save ends the loop, and the bar stays at the count finished.
        if (!fetchPhoto(PhotoKeyFromText(keyText).value(), jpeg) || !m_store.save(keyText, jpeg))
            break; // photos saved before stay
        markSaved(row);
        gPB_1->setValue(++done);
    }
    // Refreshes the preview, since the current row may now have a stored file.
    ShowCurrentPhoto();
}

void Tfrmphotomang::btnS_DelselClick()
{
    std::vector<int> rows = selectedRows();
    if (rows.empty() || !deletePhoto || !keysValid(rows))
        return;
    if (core::AskSure(core::MsgCaption2, core::messageText("PhotoDeleteSelected", "确定要删除选中的图像吗？")) != 1)
        return;
    // For example, selected rows {1, 4} are removed as 4 and then 1.
    std::sort(rows.rbegin(), rows.rend()); // remove from the bottom so the rows keep their places
    for (int row : rows) {
        const QString keyText = keyTextOf(row);
        deletePhoto(PhotoKeyFromText(keyText).value());
        m_store.remove(keyText);
        kbmtbl1->removeRow(row);
    }
    ShowCurrentPhoto();
}

void Tfrmphotomang::btnS_DelallClick()
{
    // The question is built from the dialog caption and the button's own text.
    if (core::AskSure(lblCaption->text(), btnS_Delall->text()) != 1)
        return;
    if (deleteAllPhotos)
        deleteAllPhotos();
    // The store and the table are cleared even when deleteAllPhotos is unset.
    m_store.clear();
    kbmtbl1->removeRows(0, kbmtbl1->rowCount());
    img6->clear();
}

void Tfrmphotomang::ShowCurrentPhoto()
{
    // Cleared first so a row without a stored or loadable file shows an empty preview.
    img6->clear();
    const QModelIndex current = cxgrdbtblvwGrid1DBTableView1->currentIndex();
    if (!current.isValid())
        return;
    const QString path = m_store.pathOf(keyTextOf(current.row()));
    QPixmap photo;
    if (!path.isEmpty() && photo.load(path))
        img6->setPixmap(photo);
}

} // namespace terminals
