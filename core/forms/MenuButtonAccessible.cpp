/*
 * Gives tool buttons marked by makeMenuButtonAccessible an accessible interface with the role
 * ButtonMenu. The first call installs a factory; each call sets a dynamic property on its button.
 * Qt asks the factory for accessible objects, and the factory answers only for tool buttons
 * carrying that property, returning null otherwise so other factories and the defaults apply. The
 * interface reports a popup and exposes two actions that both open the menu.
 */
#include "core/forms/MenuButtonAccessible.h"

#include <QAccessibleWidget>
#include <QToolButton>

namespace core {

namespace {

constexpr char kMenuButton[] = "accessibleMenuButton";

class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QToolButton *button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text kind) const override
    {
        // Without an accessible name the button's text serves, mnemonic marks removed: "&Devices"
        // becomes "Devices".
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override
    {
        // A disabled button offers no actions at all.
        if (!widget()->isEnabled())
            return {};
        return {pressAction(), showMenuAction()};
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction() && action != showMenuAction()) {
            // Names other than the two menu actions go to the base implementation.
            QAccessibleWidget::doAction(action);
            return;
        }
        // The menu runs a loop of its own: the tool that asked gets its answer first.
        if (widget()->isEnabled())
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

QAccessibleInterface *menuButtonFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QToolButton *>(object);
    if (button && button->property(kMenuButton).toBool())
        return new MenuButtonAccessible(button);
    return nullptr;
}

} // namespace

void makeMenuButtonAccessible(QToolButton *button)
{
    // A function-local static runs its initializer once, so the factory is installed a single time
    // however many buttons are marked.
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    button->setProperty(kMenuButton, true);
}

} // namespace core
