#pragma once

#include <QMainWindow>

namespace core {

// The main window. Its frame (ribbon, pages, status bar, tray) is built up by the frame work;
// until then it is an empty window with the program's title.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
};

} // namespace core
