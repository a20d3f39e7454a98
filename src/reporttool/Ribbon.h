#pragma once
// The report tool's ribbon: a row of tabs over a band of named groups of command buttons. Tabs
// can be hidden one by one; two of them can be put into numbered contexts, shown only while
// their context is. The application button at the left carries a text of the installation.
#include <QString>
#include <QVector>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tov::reporttool {

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    // A new tab (shown); its index.
    int addTab(const QString &objectName, const QString &caption);
    int tabCount() const;
    QString tabCaption(int tab) const;
    // The group of that caption on the tab, made when missing.
    QWidget *group(int tab, const QString &caption);
    // A button for the action in the group; with a menu it drops the menu down beside the action.
    QToolButton *addAction(int tab, const QString &group, QAction *action, QMenu *menu = nullptr);
    // A button that only drops its menu down.
    QToolButton *addMenuButton(int tab, const QString &group, const QString &caption, QMenu *menu);
    void addWidget(int tab, const QString &group, QWidget *widget);
    // Groups of a tab by caption, in order.
    QStringList groupCaptions(int tab) const;
    // The captions of the actions and buttons of a group, in order.
    QStringList itemCaptions(int tab, const QString &group) const;

    void setTabShown(int tab, bool shown);
    bool isTabShown(int tab) const;
    void setCurrentTab(int tab);
    int currentTab() const;
    void setTabHeadersVisible(bool visible);
    bool tabHeadersVisible() const;

    // Contexts (1 and 2): a tab put into a context is shown exactly while the context is.
    void setContextTab(int context, int tab);
    void setContextVisible(int context, bool visible);
    bool isContextVisible(int context) const;

    QToolButton *applicationButton() const { return appButton_; }

signals:
    void currentTabChanged(int tab);

private:
    struct Group {
        QString caption;
        QWidget *box = nullptr;
        QHBoxLayout *items = nullptr;
        QStringList captions;
    };
    struct Tab {
        QWidget *page = nullptr;
        QHBoxLayout *groups = nullptr;
        QVector<Group> groupList;
    };
    Group &groupOf(int tab, const QString &caption);

    QTabBar *bar_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QToolButton *appButton_ = nullptr;
    QVector<Tab> tabs_;
    int contextTab_[3] = {-1, -1, -1};
    bool contextShown_[3] = {false, false, false};
};

} // namespace tov::reporttool
