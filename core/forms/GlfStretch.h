#pragma once

#include <QPixmap>
#include <QWidget>

namespace core {

// A picture drawn in nine pieces: the four margins (in the picture's pixels) keep their size and
// only the middle stretches, so an arrow keeps its head and tail while its shaft grows. The
// control has no background of its own: the picture's transparent parts show the page behind.
class TglfStretch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Gglfimg READ Gglfimg WRITE setGglfimg)
    Q_PROPERTY(int gimgLeft READ gimgLeft WRITE setGimgLeft)
    Q_PROPERTY(int gimgTop READ gimgTop WRITE setGimgTop)
    Q_PROPERTY(int gimgRight READ gimgRight WRITE setGimgRight)
    Q_PROPERTY(int gimgBottm READ gimgBottm WRITE setGimgBottm)
public:
    explicit TglfStretch(QWidget *parent = nullptr);

    const QPixmap &Gglfimg() const { return m_picture; }
    // Takes a copy of the picture and gives the control the picture's size.
    void setGglfimg(const QPixmap &picture);

    int gimgLeft() const { return m_left; }
    int gimgTop() const { return m_top; }
    int gimgRight() const { return m_right; }
    int gimgBottm() const { return m_bottom; }
    void setGimgLeft(int value);
    void setGimgTop(int value);
    void setGimgRight(int value);
    void setGimgBottm(int value);

    // The picture as the control shows it at its current size (transparent where nothing is drawn).
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

} // namespace core
