#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QTableView;
class QTimer;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace platform {
class IniFile;
}

namespace core {


// A command name the ribbon does not have: a typo that would leave a dead button.
class UnknownCommand : public std::logic_error {
public:
    explicit UnknownCommand(const QString &name);
};

// Whether a command checks the operator's right to it before its handler runs.
enum class CommandRight { Governed, Free };

struct CommandBinding {
    QString name;                    // the command's objectName, from a subsystem's name header
    std::function<void()> handler;
    CommandRight right = CommandRight::Governed;
};

// The frame's page controls. A page is placed into one of them by its code (the page's index).
enum class PageSlot {
    Settings,   // system tab: parameters ... database, password, navigation (codes 0-12)
    Data,       // data tab: leave, forgotten punches, collective, export, purge, logs (codes 0-6)
    Results,    // statistics tab: record, schedule and leave analyses, results, printing (codes 0-4)
    Scheduling, // the scheduling settings page: periods, shifts, staff schedules (codes 0-2)
};

struct PageRegistration {
    PageSlot slot = PageSlot::Settings;
    int code = 0;
    QWidget *page = nullptr;          // laid into the slot's page; the frame takes it over
    std::function<void()> load;       // runs each time the frame shows the page
    std::vector<CommandBinding> commands;
};

// --- Narrow views of the frame's shared parts. Each names only the widgets of one part.

// The statistics tab's query bar.
struct StatisticsBar {
    QComboBox *department = nullptr; // drops the statistics department tree down
    QComboBox *person = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};

// The records tab's query bar.
struct RecordsBar {
    QComboBox *department = nullptr; // drops the records department tree down
    QComboBox *person = nullptr;
    QComboBox *recordFlag = nullptr;
    QLineEdit *terminalNumber = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};

// The records tab's export items.
struct RecordExportItems {
    QComboBox *format = nullptr;
    QComboBox *fields = nullptr;
    QComboBox *dateFormat = nullptr;
    QLineEdit *userIdLength = nullptr;
    QComboBox *separator = nullptr;
    QLineEdit *separatorLength = nullptr;
};

// The personnel tab's search edits.
struct PersonnelSearch {
    QLineEdit *userId = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *terminalNumber = nullptr;
};

// The personnel tab's work area: the department tree beside the people grid.
struct PersonnelArea {
    QTreeView *departments = nullptr;
    QTableView *people = nullptr;
};

// The terminal tab's record query from terminals.
struct TerminalRecordQuery {
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QLineEdit *userId = nullptr;
};

// The terminal list above the personnel and terminal work areas, and the add-terminal area.
struct TerminalListPanel {
    QTreeView *terminals = nullptr;
    QTreeWidget *deviceGroups = nullptr;
    QWidget *addTerminalArea = nullptr;
    QGroupBox *timeZoneBox = nullptr;
    QComboBox *timeZone = nullptr;
    QTreeWidget *foundTerminals = nullptr; // terminals found on the network
    // Panel12: the list beside the device-group tree. A page that picks terminals docks it into
    // itself; the personnel and terminal tabs take it back.
    QWidget *panel = nullptr;
};

// Real-time monitoring: its panel (side panel and live grid) shown instead of the add-terminal area.
struct RealTimeArea {
    QWidget *panel = nullptr;
    QWidget *sidePanel = nullptr;
    QTableView *liveGrid = nullptr;
    QTimer *pollTimer = nullptr;     // status poll of the monitored terminals
    QTimer *downloadTimer = nullptr; // the scheduled download
};

// The main window as the subsystems see it. Each subsystem's forms library registers its pages
// and binds its commands here (app/main.cpp calls their install functions); none of them reaches
// the window's widgets except through these views.
class MainFrame {
public:
    virtual ~MainFrame() = default;

    // Places a page into its slot and binds its commands, in one call. Throws UnknownCommand.
    virtual void registerPage(PageRegistration registration) = 0;
    // Binds commands that open no page. Throws UnknownCommand for a name the ribbon lacks.
    virtual void bindCommands(std::vector<CommandBinding> commands) = 0;
    void bindCommand(const QString &name, std::function<void()> handler, CommandRight right = CommandRight::Governed);
    // The command's action (to check, enable or trigger it). Throws UnknownCommand.
    virtual QAction *command(const QString &name) const = 0;
    virtual bool hasCommand(const QString &name) const = 0;
    // The commands of one ribbon group in their order ("dxBarManager1Bar18").
    virtual QList<QAction *> groupCommands(const QString &groupName) const = 0;
    virtual bool isRibbonTabCurrent(const QString &tabName) const = 0;
    virtual void setRibbonEnabled(bool enabled) = 0;

    // Shows a page of a slot (its command checked, its loader run) and the slot's page widget.
    virtual void showPage(PageSlot slot, int code) = 0;
    virtual QWidget *page(PageSlot slot, int code) const = 0;
    // The code of the page a slot shows now, -1 when none.
    virtual int currentPage(PageSlot slot) const = 0;

    virtual StatisticsBar statisticsBar() const = 0;
    virtual RecordsBar recordsBar() const = 0;
    virtual RecordExportItems recordExportItems() const = 0;
    // The records tab's grid (cxGrid3): the record query's rows.
    virtual QTableView *recordsGrid() const = 0;
    virtual PersonnelSearch personnelSearch() const = 0;
    virtual PersonnelArea personnelArea() const = 0;
    virtual TerminalRecordQuery terminalRecordQuery() const = 0;
    virtual QComboBox *usbDrives() const = 0;
    virtual TerminalListPanel terminalListPanel() const = 0;
    virtual RealTimeArea realTimeArea() const = 0;

    // Runs step each time the window has taken a new language, after its own texts: for texts a
    // subsystem fills from the language file itself (list items, data captions).
    virtual void addLanguageStep(std::function<void()> step) = 0;
    // The status bar's free panel (panel 2) shows a note of long work; an empty note gives the
    // panel its usual text back.
    virtual void showStatusNote(const QString &note) = 0;

    virtual platform::IniFile &attIni() = 0;
    // The window itself, as the parent of dialogs and the context of connections.
    virtual QWidget *frameWidget() const = 0;
};

} // namespace core
