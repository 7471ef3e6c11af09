/*
 * Presents a menu bar and its commands to assistive technology, and filters replayed modifier
 * keys. The bar's interface makes an item for an action when child is first asked for it,
 * registers it with Qt and remembers its id; the item then reads name, place and state from the
 * live bar and action. The key filter is independent of both and works on the whole application
 * once installed.
 */
#include "menu_accessible.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace {

// A command of the menu bar. Qt's own interface names it by its caption
// alone, and an English voice mangles the Arabic one.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenuBar* bar, QAction* action) : bar_(bar), action_(action) {}

    // Qt may keep this interface after the bar or the action is destroyed. The guarded pointers
    // then turn null, so the methods that read through them test this first.
    bool isValid() const override { return bar_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text role) const override {
        if (!isValid() || role != QAccessible::Name) return QString();
        const QString name = action_->property("accessibleName").toString();
        // Removes the mnemonic mark from the caption, so "&Edit" is named "Edit".
        return name.isEmpty() ? action_->text().remove(QLatin1Char('&')) : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return QRect();
        const QRect place = bar_->actionGeometry(action_);
        return QRect(bar_->mapToGlobal(place.topLeft()), place.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.invisible = !action_->isVisible() || !bar_->isVisible();
        state.disabled = !action_->isEnabled();
        state.focusable = true;
        // The bar's highlighted command counts as the focused one, since an action is no widget
        // and cannot hold the keyboard focus itself.
        state.focused = bar_->activeAction() == action_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction()) action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QAction> action_;
};

// The menu bar, whose children are the commands above, each created once.
class MenuBarAccessible : public QAccessibleWidget {
public:
    explicit MenuBarAccessible(QMenuBar* bar) : QAccessibleWidget(bar, QAccessible::MenuBar) {}

    // Counts hidden actions too, so that indexes agree with child and indexOfChild; a hidden
    // command is marked invisible in its state instead.
    int childCount() const override { return static_cast<int>(Bar()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> actions = Bar()->actions();
        if (index < 0 || index >= actions.size()) return nullptr;
        QAction* action = actions.at(index);
        // The hash gives 0 for an action not seen before. An id whose interface is gone finds
        // nothing, so a new item is made and its id replaces the old one.
        if (const QAccessible::Id id = ids_.value(action); id != 0)
            if (QAccessibleInterface* item = QAccessible::accessibleInterface(id)) return item;
        auto* item = new MenuItemAccessible(Bar(), action);
        // Registration hands the item to Qt, which deletes it; it must happen once for each item
        // and the item must not be deleted here.
        ids_.insert(action, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An object that is no action casts to null, which is not in the list and so gives -1.
        return child != nullptr ? static_cast<int>(Bar()->actions().indexOf(qobject_cast<QAction*>(child->object())))
                                : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = Bar()->mapFromGlobal(QPoint(x, y));
        const QList<QAction*> actions = Bar()->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (Bar()->actionGeometry(actions.at(i)).contains(point)) return child(i);
        return nullptr;
    }

private:
    QMenuBar* Bar() const { return static_cast<QMenuBar*>(widget()); }
    // Filled by child, which is const, hence mutable. The action pointers serve as keys and are
    // not followed.
    mutable QHash<QAction*, QAccessible::Id> ids_;
};

// Drops the accessibility bridge's copies of Alt and Meta: they are the only
// key events that reach a window without coming from the window system.
class ReplayedAltFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is tested first because the cast below holds for key events alone. Events from
        // the window system are spontaneous and pass, as does anything sent to an object that is
        // not a window; returning true ends delivery.
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || event->spontaneous() ||
            !watched->isWindowType())
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Alt || key == Qt::Key_Meta;
    }
};

}  // namespace

void KeepAltTapForMenuBar(QCoreApplication& application) {
    // A filter on the application object sees the events of every object in its thread, windows
    // included. The application owns it as its parent.
    application.installEventFilter(new ReplayedAltFilter(&application));
}

QAccessibleInterface* MenuBarAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QMenuBar") && object != nullptr)
        return new MenuBarAccessible(static_cast<QMenuBar*>(object));
    return nullptr;
}
