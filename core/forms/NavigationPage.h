#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace core {

class TglfStretch;

// Where a navigation tile or button leads: the names the rights must leave visible, the ribbon
// tab it switches to and the command it then runs (none for the personnel tile).
struct NavigationTarget {
    QString control;       // "btn1" .. "btn13" (tiles), "btn14" .. "btn28" (buttons)
    QStringList conditions;
    QString tab;
    QString item;
};

// The thirteen tiles, then btn14-btn16 and btn23-btn28.
const std::vector<NavigationTarget> &navigationTargets();
const NavigationTarget *navigationTarget(const QString &control);

// Whether the operator may use a target: every condition allowed (the rights' visibility).
bool NavigationAllowed(const NavigationTarget &target, const std::function<bool(const QString &)> &allowed);

// The left edges of the three tile columns on a page of a given width: 70, 270 and 470 pixels
// of a 950-pixel page, scaled, rounded half to even.
struct NavigationColumns {
    int column1 = 0, column2 = 0, column3 = 0;
};
NavigationColumns navigationColumns(int pageWidth);

// A tile's picture: drawn at its own size in the middle of the widget.
class TTilePicture : public QWidget {
    Q_OBJECT
public:
    explicit TTilePicture(QWidget *parent = nullptr);
    // A missing or unreadable file leaves the picture as it was.
    bool loadFromFile(const QString &file);
    const QPixmap &picture() const { return m_picture; }
    QString fileName() const { return m_file; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QString m_file;
};

// The navigation page's tiles, buttons and arrows, laid onto the page's background. Each tile and
// button checks the operator's right to its target ([Resource] Information14 otherwise), then
// switches the ribbon's tab and runs the target's command through `go`. Pressing a tile shows its
// "Images/btn<n>_2.bmp" picture, releasing "_1.bmp". The three tile columns spread with the page.
class TNavigationTiles : public QObject {
    Q_OBJECT
public:
    explicit TNavigationTiles(QWidget *page);

    // Switches the ribbon to a tab and runs a command there (an empty item: the tab only).
    std::function<void(const QString &tab, const QString &item)> go;
    // The rights check; unset: HasRight.
    std::function<bool(const QString &name)> allowed;

    // Runs the tile or button of that name as a click would.
    void click(const QString &control);
    // Lays the columns out for the page's width.
    void TabSheet18Resize();

    QWidget *tile(int n) const { return m_tiles[n - 1]; }
    TTilePicture *tilePicture(int n) const { return m_pictures[n - 1]; }
    QLabel *tileLabel(int n) const { return m_labels[n - 1]; }
    TglfStretch *arrow(int n) const { return m_arrows[n - 1]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTile(int n, const char *caption, QPoint position);
    void buildButton(const char *name, const char *caption, QRect geometry);
    void buildArrows();
    void showPressed(int tile, bool pressed);

    QWidget *m_page;
    QWidget *m_tiles[13] = {};
    TTilePicture *m_pictures[13] = {};
    QLabel *m_labels[13] = {};
    TglfStretch *m_arrows[9] = {};
};

} // namespace core
