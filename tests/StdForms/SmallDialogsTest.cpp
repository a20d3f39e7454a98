#include "StdForms/FrameworkPrompts.h"
#include "StdForms/SmallDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tov::stdforms;

namespace {

QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }

// Runs `act` on the modal dialog once it is shown.
void whenShown(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

TEST(SmallDialogs, NumberPadBuildsTheTextItShows)
{
    TFRakamGir pad;
    pad.show();
    for (const char *name : {"cxButton7", "cxButton11", "cxButton5"}) // "1", ",", "5"
        button(&pad, name)->click();
    EXPECT_EQ(pad.edtTutar->text(), QStringLiteral("1,5"));
    button(&pad, "cxButton12")->click(); // CE
    EXPECT_EQ(pad.edtTutar->text(), QString());
}

TEST(SmallDialogs, ListChooserTicksAllAndReportsTheChoice)
{
    FrameworkPrompts prompts;
    whenShown([](QWidget *w) {
        auto *form = qobject_cast<TFLCSecim *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Liste"));
        form->CBTumu->setChecked(true);
        form->CLB->item(1)->setCheckState(Qt::Unchecked);
        button(form, "SB1")->click();
    });
    const auto chosen = prompts.chooseItems(QStringLiteral("Liste"), {QStringLiteral("A a"), QStringLiteral("B b"), QStringLiteral("C c")},
                                            {false, true, false});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QVector<bool>{true, false, true}));

    whenShown([](QWidget *w) { button(w, "BtnPost")->click(); });
    EXPECT_FALSE(prompts.chooseItems(QStringLiteral("Liste"), {QStringLiteral("A")}, {true}).has_value());

    whenShown([](QWidget *w) {
        for (const char *name : {"cxButton7", "cxButton11", "cxButton5"})
            button(w, name)->click();
        button(w, "BtnDevam")->click();
    });
    EXPECT_EQ(prompts.enterNumber(QStringLiteral("Sayı Girişi")).value_or(QStringLiteral("none")), QStringLiteral("1,5"));
}

} // namespace
