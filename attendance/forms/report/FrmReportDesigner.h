#pragma once

#include "platform/report/ReportData.h"
#include "platform/report/ReportTemplate.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;

namespace attendance {

class ReportPagesView;

// The template editor: the page, its bands and their objects as a tree; the chosen one's
// properties as a table (text, font, geometry, frame, colours, visibility ...); a live preview
// of the first pages; Save writes the template back into its file.
class TFrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    TFrmReportDesigner(QString path, platform::report::ReportTemplate tmpl, QWidget *parent = nullptr);
    ~TFrmReportDesigner() override;

    // Rows and values the preview shows (none: names show empty). The data must outlive the editor.
    void setPreviewData(const platform::report::ReportDataSource *data, platform::report::ValueCallback values);

    const platform::report::ReportTemplate &reportTemplate() const { return m_tmpl; }
    bool modified() const { return m_modified; }

    // Chooses the page (band -1), a band (object -1) or an object in the tree.
    bool select(int band, int object);
    // Sets a property of the chosen item by its key ("Text", "FontSize", "Left" ...) as the
    // property table would; false when the value does not fit (the table shows the old one).
    bool setPropertyValue(const QString &key, const QString &value);
    QString propertyValue(const QString &key) const;
    void addBand(platform::report::BandKind kind);
    void addObject();
    void deleteSelected();
    bool save();
    ReportPagesView *previewView() const { return m_preview; }
    QString previewError() const;

private:
    struct Property;
    std::vector<Property> propertiesOf(int band, int object);
    void rebuildTree();
    void showProperties();
    void propertyEdited(QTableWidgetItem *item);
    void refreshPreview();

    QString m_path;
    platform::report::ReportTemplate m_tmpl;
    const platform::report::ReportDataSource *m_data = nullptr;
    platform::report::ValueCallback m_values;
    int m_band = -1, m_object = -1;
    bool m_modified = false;
    bool m_filling = false;
    QTreeWidget *tvObjects;
    QTableWidget *grdProperties;
    ReportPagesView *m_preview;
    QLabel *L_Error;
    QComboBox *C_BandKind;
    QPushButton *S_AddBand, *S_AddObject, *S_Delete, *S_Save, *S_Close;
};

// Opens the editor on a template file and lets the operator edit it. A file that cannot be read
// gives the message naming the file (and the object at fault) and no editor. `prepare` may set
// the preview's data before the editor shows.
void editTemplateFile(const QString &path, QWidget *parent,
                      const std::function<void(TFrmReportDesigner &)> &prepare = {});

} // namespace attendance
