#pragma once
// The main window's ribbon: the tool's ribbon with groups found by caption, tabs hidden one by
// one, two numbered contexts whose tab shows exactly while the context does, and buttons that
// drop a menu down. The application button shows only when it has a text.
#include "reporttool/ToolRibbon.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class QMenu;

namespace tov::reporttool {

class Ribbon : public ToolRibbon {
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    int addTab(const QString &caption);
    int tabCount() const;
    // The group of that caption on the tab, made when missing.
    QHBoxLayout *group(int tab, const QString &caption);
    // A button for the action; with a menu it drops the menu down beside the action.
    QToolButton *addAction(int tab, const QString &group, QAction *action, QMenu *menu = nullptr);
    // A button that only drops its menu down.
    QToolButton *addMenuButton(int tab, const QString &group, const QString &caption, QMenu *menu);
    void addWidget(int tab, const QString &group, QWidget *widget);
    QStringList groupCaptions(int tab) const;
    // The captions of a group's buttons (a control's object name), in order.
    QStringList itemCaptions(int tab, const QString &group) const;

    void setTabShown(int tab, bool shown);
    bool isTabShown(int tab) const;
    // Makes the tab current; reports it (currentTabChanged) also when it was current already.
    void setCurrentTab(int tab);
    void setTabHeadersVisible(bool visible);
    void setApplicationText(const QString &text);

    // Contexts 1 and 2.
    void setContextTab(int context, int tab);
    void setContextVisible(int context, bool visible);
    bool isContextVisible(int context) const;

private:
    struct Group {
        QString caption;
        QHBoxLayout *items = nullptr;
        QStringList captions;
    };
    Group &groupOf(int tab, const QString &caption);

    QVector<QVector<Group>> groups_;
    int contextTab_[3] = {-1, -1, -1};
    bool contextShown_[3] = {false, false, false};
};

} // namespace tov::reporttool
