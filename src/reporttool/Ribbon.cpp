#include "reporttool/Ribbon.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tov::reporttool {

Ribbon::Ribbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QHBoxLayout;
    appButton_ = new QToolButton(this);
    appButton_->setObjectName(QStringLiteral("RibbonApplicationButton"));
    appButton_->setVisible(false);
    bar_ = new QTabBar(this);
    bar_->setObjectName(QStringLiteral("RibbonTabs"));
    bar_->setExpanding(false);
    top->addWidget(appButton_);
    top->addWidget(bar_, 1);
    layout->addLayout(top);
    pages_ = new QStackedWidget(this);
    pages_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(pages_);
    connect(bar_, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0)
            pages_->setCurrentIndex(tab);
        emit currentTabChanged(tab);
    });
}

int Ribbon::addTab(const QString &objectName, const QString &caption)
{
    Tab t;
    t.page = new QWidget(pages_);
    t.page->setObjectName(objectName);
    t.groups = new QHBoxLayout(t.page);
    t.groups->setContentsMargins(2, 2, 2, 2);
    t.groups->addStretch();
    pages_->addWidget(t.page);
    tabs_ << t;
    return bar_->addTab(caption);
}

int Ribbon::tabCount() const { return int(tabs_.size()); }

QString Ribbon::tabCaption(int tab) const { return bar_->tabText(tab); }

Ribbon::Group &Ribbon::groupOf(int tab, const QString &caption)
{
    Tab &t = tabs_[tab];
    for (Group &g : t.groupList)
        if (g.caption == caption)
            return g;
    Group g;
    g.caption = caption;
    auto *box = new QGroupBox(caption.trimmed(), t.page);
    box->setObjectName(caption.trimmed());
    g.box = box;
    g.items = new QHBoxLayout(box);
    g.items->setContentsMargins(2, 2, 2, 2);
    t.groups->insertWidget(t.groups->count() - 1, box);
    t.groupList << g;
    return t.groupList.back();
}

QWidget *Ribbon::group(int tab, const QString &caption) { return groupOf(tab, caption).box; }

QToolButton *Ribbon::addAction(int tab, const QString &group, QAction *action, QMenu *menu)
{
    Group &g = groupOf(tab, group);
    auto *b = new QToolButton(g.box);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    g.items->addWidget(b);
    g.captions << action->text();
    return b;
}

QToolButton *Ribbon::addMenuButton(int tab, const QString &group, const QString &caption, QMenu *menu)
{
    Group &g = groupOf(tab, group);
    auto *b = new QToolButton(g.box);
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    g.items->addWidget(b);
    g.captions << caption;
    return b;
}

void Ribbon::addWidget(int tab, const QString &group, QWidget *widget)
{
    Group &g = groupOf(tab, group);
    widget->setParent(g.box);
    g.items->addWidget(widget);
    g.captions << widget->objectName();
}

QStringList Ribbon::groupCaptions(int tab) const
{
    QStringList c;
    for (const Group &g : tabs_[tab].groupList)
        c << g.caption;
    return c;
}

QStringList Ribbon::itemCaptions(int tab, const QString &group) const
{
    for (const Group &g : tabs_[tab].groupList)
        if (g.caption == group)
            return g.captions;
    return {};
}

void Ribbon::setTabShown(int tab, bool shown)
{
    bar_->setTabVisible(tab, shown);
    bool any = false;
    for (int i = 0; i < bar_->count(); ++i)
        any = any || bar_->isTabVisible(i);
    pages_->setVisible(any);
}

bool Ribbon::isTabShown(int tab) const { return bar_->isTabVisible(tab); }

void Ribbon::setCurrentTab(int tab)
{
    if (bar_->currentIndex() == tab)
        emit currentTabChanged(tab);
    else
        bar_->setCurrentIndex(tab);
}

int Ribbon::currentTab() const { return bar_->currentIndex(); }

void Ribbon::setTabHeadersVisible(bool visible) { bar_->setVisible(visible); }

bool Ribbon::tabHeadersVisible() const { return !bar_->isHidden(); }

void Ribbon::setContextTab(int context, int tab)
{
    if (context < 1 || context > 2)
        return;
    contextTab_[context] = tab;
    setTabShown(tab, contextShown_[context]);
}

void Ribbon::setContextVisible(int context, bool visible)
{
    if (context < 1 || context > 2)
        return;
    contextShown_[context] = visible;
    if (contextTab_[context] >= 0)
        setTabShown(contextTab_[context], visible);
}

bool Ribbon::isContextVisible(int context) const { return context >= 1 && context <= 2 && contextShown_[context]; }

} // namespace tov::reporttool
