#pragma once

#include "platform/report/PreparedReport.h"

#include <QWidget>
#include <memory>

namespace attendance {

// The pages of a prepared report one under the other on a grey ground, at a zoom; one text box
// may be marked (a search hit).
class ReportPagesView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPagesView(QWidget *parent = nullptr);

    void setReport(std::shared_ptr<const platform::report::PreparedReport> report);
    const platform::report::PreparedReport *report() const { return m_report.get(); }
    void setZoom(double zoom); // 1.0: paper size on a 96-dpi screen
    double zoom() const { return m_zoom; }
    void setMark(int page, const QRectF &rectMm); // page -1: none
    int markedPage() const { return m_markPage; }
    // Where a page's point (mm) is in the widget.
    QPointF toWidget(int page, const QPointF &mm) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double pxPerMm() const;
    QSizeF pagePixels() const;

    std::shared_ptr<const platform::report::PreparedReport> m_report;
    double m_zoom = 1.0;
    int m_markPage = -1;
    QRectF m_mark;
};

} // namespace attendance
