#pragma once

#include <QPixmap>
#include <QWidget>

namespace core {

// A picture stretched to the control's size. Loading a file that is missing or not a picture
// keeps the picture shown before.
class TStretchedImage : public QWidget {
    Q_OBJECT
public:
    explicit TStretchedImage(QWidget *parent = nullptr);

    bool loadFromFile(const QString &file); // false: the picture stays as it was
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }
    QString fileName() const { return m_file; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QString m_file;
};

} // namespace core
