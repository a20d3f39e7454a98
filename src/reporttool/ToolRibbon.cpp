#include "reporttool/ToolRibbon.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tov::reporttool {

ToolRibbon::ToolRibbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QHBoxLayout;
    appButton_ = new QToolButton(this);
    appButton_->setObjectName(QStringLiteral("ApplicationButton"));
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("RibbonTabs"));
    tabs_->setExpanding(false);
    top->addWidget(appButton_);
    top->addWidget(tabs_, 1);
    layout->addLayout(top);
    groups_ = new QStackedWidget(this);
    // The widest tab does not set the window's width; a narrow window cuts the groups at the right.
    groups_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    groups_->setMinimumWidth(0);
    layout->addWidget(groups_);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        groups_->setCurrentIndex(tab);
        emit currentTabChanged(tab);
    });
}

int ToolRibbon::addTab(const QString &caption)
{
    auto *page = new QWidget(groups_);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch();
    groups_->addWidget(page);
    const bool blocked = tabs_->blockSignals(true);
    const int index = tabs_->addTab(caption);
    tabs_->blockSignals(blocked);
    return index;
}

QHBoxLayout *ToolRibbon::addGroup(int tab, const QString &caption)
{
    QWidget *page = groups_->widget(tab);
    auto *row = static_cast<QHBoxLayout *>(page->layout());
    auto *box = new QGroupBox(caption, page);
    auto *items = new QHBoxLayout(box);
    items->setContentsMargins(4, 2, 4, 2);
    row->insertWidget(row->count() - 1, box);
    return items;
}

QToolButton *ToolRibbon::addButton(QHBoxLayout *group, QAction *action)
{
    auto *b = new QToolButton(group->parentWidget());
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A button shows while its command is visible.
    b->setVisible(action->isVisible());
    connect(action, &QAction::changed, b, [b, action] { b->setVisible(action->isVisible()); });
    group->addWidget(b);
    return b;
}

void ToolRibbon::addWidget(QHBoxLayout *group, QWidget *widget) { group->addWidget(widget); }

int ToolRibbon::currentTab() const { return tabs_->currentIndex(); }

void ToolRibbon::setCurrentTab(int tab) { tabs_->setCurrentIndex(tab); }

} // namespace tov::reporttool
