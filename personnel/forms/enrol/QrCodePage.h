#pragma once

#include "personnel/forms/enrol/EditorAccess.h"

#include <QImage>
#include <QObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace personnel {

// Draws the QR code scaled into its box (the paint box of the QR page).
class QrPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setCode(const QImage &code);
    const QImage &code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_code;
};

// The editor's QR page (TabSheet5): a code a G9T terminal reads to identify the person.
class QrCodePage : public QObject {
    Q_OBJECT
public:
    QrCodePage(QWidget *page, EditorAccess editor);

    QLabel *Label28, *L_qr;
    QComboBox *cbb3;
    QPushButton *S_QR;
    QrPaintBox *PaintBox1;

    void pageShown(); // refills the terminals

public slots:
    void S_QRClick();

private:
    void draw(const QString &mac, const QString &terminalName);

    EditorAccess m_editor;
};

} // namespace personnel
