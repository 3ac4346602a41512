#pragma once

#include <QWidget>

class QLabel;

namespace core {

class TStretchedImage;

// The splash window of the start-up: the start-up picture and the progress of the creation
// sequence as three dots.
class TFrmFlash : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFlash(QWidget *parent = nullptr);

    void setPicture(const QString &file);
    void setProgress(int percent); // 20, 40, 60, 80, 100
    int progress() const { return m_percent; }

    TStretchedImage *Image1;
    QLabel *Label1; // the notice line: its year is this year
    QLabel *Label2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_percent = 0;
};

} // namespace core
