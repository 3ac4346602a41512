/*
 * Adds a device-group editor to the main window's device group tree. A context menu enables modify
 * and delete only for child nodes, and each action opens a TFrmDGroup dialog whose change and find
 * callbacks refresh the tree and the registry's group combo or select a matching node. Clicking a
 * child node filters the registry list to that group by its stored name; clicking a top node
 * clears the filter. InstallDeviceGroupEditor creates the editor, retranslates the combo on
 * language changes and chains the combo fill onto the startup hook.
 */
#include "personnel/forms/DeviceGroupEditor.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageTexts.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/FrmDGroup.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/trees/DeviceGroups.h"
#include "terminals/forms/TerminalRegistryPanel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace personnel {

namespace {

QSqlDatabase database()
{
    return core::DM->ADOConnection1();
}

class DeviceGroupEditor : public QObject {
public:
    // Parented to the frame widget, so the editor lives as long as the window.
    DeviceGroupEditor(core::MainFrame &window, terminals::TerminalRegistryPanel &registry)
        : QObject(window.frameWidget()), m_window(window), m_registry(registry), m_tree(window.terminalListPanel().deviceGroups)
    {
        m_menu = new QMenu(m_tree);
        m_menu->setObjectName(QStringLiteral("dxPopupMenu5"));
        S_Addgroup = action("S_Addgroup", "Add", TFrmDGroup::Add);
        S_Modifygroup = action("S_Modifygroup", "Modify", TFrmDGroup::Rename);
        S_deletegroup = action("S_deletegroup", "Delete", TFrmDGroup::Delete);
        S_searchgroup = action("S_searchgroup", "Search", TFrmDGroup::Find);
        m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            // Runs just before the menu opens so the enabled actions match the item under the
            // tree's current selection.
            dxPopupMenu5Popup();
            m_menu->popup(m_tree->viewport()->mapToGlobal(at));
        });
        connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { cxTreeView2Click(item); });
    }

    void dxPopupMenu5Popup()
    {
        QTreeWidgetItem *node = m_tree->currentItem();
        const bool group = node && node->parent();
        S_Modifygroup->setEnabled(group);
        S_deletegroup->setEnabled(group);
    }

    void cxTreeView2Click(QTreeWidgetItem *node)
    {
        if (!node)
            return;
        // Nodes with a parent filter by their stored group name; a top node gives an empty name.
        m_registry.setListGroup(node->parent() ? node->data(0, DeviceGroupNameRole).toString() : QString());
    }

    void fillCombo()
    {
        FillDeviceGroups(m_registry.groupCombo(), database());
    }

private:
    QAction *action(const char *name, const char *text, int mode)
    {
        auto *a = m_menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, mode] { openEditor(mode); });
        return a;
    }

    void openEditor(int mode)
    {
        QTreeWidgetItem *node = m_tree->currentItem();
        // Rename and delete need a child node; with no node or a top node nothing opens.
        if ((mode == TFrmDGroup::Rename || mode == TFrmDGroup::Delete) && (!node || !node->parent()))
            return;
        TFrmDGroup dialog(m_window.frameWidget(), database());
        dialog.GroupMode = mode;
        if (mode == TFrmDGroup::Rename || mode == TFrmDGroup::Delete) {
            dialog.selectedName = node->data(0, DeviceGroupNameRole).toString();
            dialog.Edit1->setText(dialog.selectedName);
            // For a delete the name is shown but can't be edited.
            dialog.Edit1->setEnabled(mode == TFrmDGroup::Rename);
        }
        dialog.onChanged = [this](int, const QString &, const QString &) { refresh(); };
        dialog.onFind = [this](const QString &name) { return find(name); };
        dialog.exec();
    }

    // The tree and the combo from the database, keeping the combo's choice by stored name.
    void refresh()
    {
        QComboBox *combo = m_registry.groupCombo();
        const QString chosen = combo->currentData().toString();
        FillDeviceGroups(m_tree, database());
        m_tree->expandAll();
        fillCombo();
        // The choice is kept by stored name, matched without case; if it is gone the first entry
        // is taken, or -1 when the combo is empty.
        const int index = chosen.isEmpty() ? -1 : combo->findData(chosen, Qt::UserRole, Qt::MatchFixedString);
        combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
    }

    bool find(const QString &name)
    {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem *node = *it;
            // A top node is compared by its text; a child by its stored name or its shown text,
            // and the first match becomes current.
            const QString stored = node->parent() ? node->data(0, DeviceGroupNameRole).toString() : node->text(0);
            if (stored.compare(name, Qt::CaseInsensitive) == 0 || node->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                m_tree->setCurrentItem(node);
                return true;
            }
        }
        return false;
    }

    core::MainFrame &m_window;
    terminals::TerminalRegistryPanel &m_registry;
    QTreeWidget *m_tree;
    QMenu *m_menu = nullptr;
    QAction *S_Addgroup = nullptr, *S_Modifygroup = nullptr, *S_deletegroup = nullptr, *S_searchgroup = nullptr;
};

} // namespace

void InstallDeviceGroupEditor(core::MainFrame &window, terminals::TerminalRegistryPanel &registry)
{
    auto *editor = new DeviceGroupEditor(window, registry);
    QComboBox *combo = registry.groupCombo();
    QObject::connect(core::LanguageNotifier::instance(), &core::LanguageNotifier::languageChanged, combo,
                     [combo] { RetranslateDeviceGroups(combo); });
    core::StartupHooks &hooks = core::startupHooks();
    // The previous hook is captured by value and runs first, so each install adds to the chain
    // instead of replacing it.
    hooks.fillDeviceGroups = [previous = hooks.fillDeviceGroups, editor] {
        core::runHook(previous);
        editor->fillCombo();
    };
}

} // namespace personnel
