#include "StdFormsFixture.h"
#include "StdForms/ConfirmMsgForm.h"
#include "StdForms/FrameworkPrompts.h"
#include "core/Messages.h"
#include "platform/ui/Guard.h"

#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::ModalScript;
using tov::test::StdFormsTest;

namespace {

// What a box looked like while it was up.
struct Seen {
    QString label, post, no, title;
    bool noShown = false, cancelShown = false, question = false, information = false, error = false, warning = false, framed = false;
};

ModalScript::Reaction look(Seen &seen, QPushButton *TFConfirmMsgForm::*press)
{
    return [&seen, press](QWidget *w) {
        auto *box = qobject_cast<TFConfirmMsgForm *>(w);
        ASSERT_TRUE(box) << w->metaObject()->className();
        seen.label = box->lblmsg->text();
        seen.post = box->BtnPost->text();
        seen.no = box->btnNo->text();
        seen.title = box->windowTitle();
        seen.noShown = box->btnNo->isVisible();
        seen.cancelShown = box->btnCancel->isVisible();
        seen.question = box->Image1->isVisible();
        seen.information = box->Image2->isVisible();
        seen.error = box->Image3->isVisible();
        seen.warning = box->Image4->isVisible();
        seen.framed = box->pTop->isVisible() && box->pBottom->isVisible() && box->pLeft->isVisible() && box->pRight->isVisible();
        if (press)
            (box->*press)->click();
        else
            box->reject();
    };
}

class ConfirmMsgFormTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        framework_ = std::make_unique<tov::ui::ScopedPrompts>(box_);
    }
    void TearDown() override
    {
        framework_.reset();
        StdFormsTest::TearDown();
    }
    FrameworkPrompts box_;
    std::unique_ptr<tov::ui::ScopedPrompts> framework_;
};

TEST_P(ConfirmMsgFormTest, TheCoreMessageRoutinesShowTheProgramsOwnBox)
{
    Seen info, warning, error, yes, no, closed;
    modal_.then(look(info, &TFConfirmMsgForm::BtnPost))
        .then(look(warning, &TFConfirmMsgForm::BtnPost))
        .then(look(error, &TFConfirmMsgForm::BtnPost))
        .then(look(yes, &TFConfirmMsgForm::BtnPost))
        .then(look(no, &TFConfirmMsgForm::btnNo))
        .then(look(closed, nullptr));
    ShowInfo(QStringLiteral("Kart yazıldı."));
    ShowWarningMsg(QStringLiteral("Kartın süresi dolmuş."));
    bool after = false;
    tov::ui::guarded([&] {
        StopWithError(QStringLiteral("Kart okunamadı."));
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(AskConfirm(QStringLiteral("Kart silinsin mi?")));
    EXPECT_FALSE(AskConfirm(QStringLiteral("Kart silinsin mi?")));
    EXPECT_FALSE(AskConfirm(QStringLiteral("Kart silinsin mi?")));
    EXPECT_EQ(modal_.unexpected, 0);
    EXPECT_EQ(modal_.pending(), 0);

    EXPECT_EQ(info.label, QStringLiteral("Kart yazıldı."));
    EXPECT_EQ(info.title, QStringLiteral("HOTEL Message"));
    EXPECT_EQ(info.post, QStringLiteral("&Tamam"));
    EXPECT_FALSE(info.noShown);
    EXPECT_TRUE(info.information);
    EXPECT_FALSE(info.question || info.error || info.warning || info.framed);
    EXPECT_TRUE(warning.warning);
    EXPECT_TRUE(error.error);
    EXPECT_TRUE(error.framed);
    EXPECT_EQ(yes.post, QStringLiteral("&Evet"));
    EXPECT_EQ(yes.no, QStringLiteral("&Hayır"));
    EXPECT_TRUE(yes.question && yes.noShown);
    EXPECT_FALSE(yes.cancelShown);
}

TEST_P(ConfirmMsgFormTest, ACancelledThreeWayQuestionEndsTheOperation)
{
    Seen first;
    modal_.then(look(first, &TFConfirmMsgForm::btnCancel))
        .then(look(first, nullptr))
        .then(look(first, &TFConfirmMsgForm::btnNo))
        .then(look(first, &TFConfirmMsgForm::BtnPost));
    EXPECT_THROW(TFConfirmMsgForm::Confirm(QStringLiteral("Değişiklikler kaydedilsin mi?"), true), tov::ui::SilentAbort);
    EXPECT_TRUE(first.cancelShown);
    EXPECT_THROW(TFConfirmMsgForm::Confirm(QStringLiteral("Değişiklikler kaydedilsin mi?"), true), tov::ui::SilentAbort);
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(QStringLiteral("Değişiklikler kaydedilsin mi?"), true));
    EXPECT_TRUE(TFConfirmMsgForm::Confirm(QStringLiteral("%1 kaydedilsin mi?"), true, {QStringLiteral("Oda 101")}));
    EXPECT_EQ(first.label, QStringLiteral("Oda 101 kaydedilsin mi?"));

    // The Yes/No/Cancel box with the program's title stays the platform's own.
    modal_.then([](QWidget *w) {
        auto *plain = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(plain);
        plain->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(AskYesNoBox(QStringLiteral("Çıkılsın mı?")));
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(ConfirmMsgFormTest, AForeignUserReadsTheTranslationAndEnglishButtons)
{
    dictionaryRow(1, QStringLiteral("Kayıt silinsin mi?"), QStringLiteral("Delete the record?"));
    dictionaryRow(1, QStringLiteral("Kayıt %1"), QStringLiteral("Record %1 of %2"));
    english();
    Seen untranslated, translated, confirm;
    QString copied;
    modal_.then(look(untranslated, &TFConfirmMsgForm::BtnPost))
        .then(look(translated, &TFConfirmMsgForm::BtnPost))
        .then([&](QWidget *w) {
            auto *box = qobject_cast<TFConfirmMsgForm *>(w);
            box->BitBtn1->click();
            copied = QGuiApplication::clipboard()->text();
            look(confirm, &TFConfirmMsgForm::btnNo)(w);
        });
    TFConfirmMsgForm::ShowMsg(QStringLiteral("Kart yazılamadı."));
    TFConfirmMsgForm::ShowMsg(QStringLiteral("Kayıt silinsin mi?"));
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(QStringLiteral("Kayıt silinsin mi?")));

    EXPECT_EQ(untranslated.label, QStringLiteral("Kart yazılamadı."));
    EXPECT_EQ(untranslated.post, QStringLiteral("&OK"));
    EXPECT_EQ(translated.label, QStringLiteral("Delete the record?"));
    EXPECT_EQ(confirm.post, QStringLiteral("&Yes"));
    EXPECT_EQ(confirm.no, QStringLiteral("&No"));
    EXPECT_EQ(copied, QStringLiteral("Delete the record?"));

    // A translation whose placeholders do not fit falls back to the text as passed.
    const QStringList five{QStringLiteral("5")};
    EXPECT_EQ(TFConfirmMsgForm::MessageText(QStringLiteral("Kayıt %1"), &five), QStringLiteral("Kayıt 5"));
}

TEST_P(ConfirmMsgFormTest, PlaceholdersThatDoNotFitNeverBreakTheBox)
{
    const QStringList one{QStringLiteral("5")};
    const QStringList two{QStringLiteral("5"), QStringLiteral("6")};
    EXPECT_EQ(TFConfirmMsgForm::MessageText(QStringLiteral("Kayıt %1 / %2"), &one), QStringLiteral("Kayıt %1 / %2"));
    EXPECT_EQ(TFConfirmMsgForm::MessageText(QStringLiteral("Kayıt %1"), &two), QStringLiteral("Kayıt %1"));
    EXPECT_EQ(TFConfirmMsgForm::MessageText(QStringLiteral("%100 dolu"), &one), QStringLiteral("%100 dolu"));
    Seen seen;
    modal_.then(look(seen, &TFConfirmMsgForm::BtnPost));
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("%1 odası %2 kilidi"), one), tov::ui::SilentAbort);
    EXPECT_EQ(seen.label, QStringLiteral("%1 odası %2 kilidi"));
    EXPECT_TRUE(seen.error);
    EXPECT_FALSE(seen.framed);
}

// Sizes need no database.
TEST(ConfirmMsgFormSize, TheBoxGrowsWithItsTextUpToTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto shown = [](TFConfirmMsgForm *box) {
        box->show();
        QCoreApplication::processEvents();
        return box;
    };

    TFConfirmMsgForm *one = shown(TFConfirmMsgForm::Prepare(TFConfirmMsgForm::Variant::Info, QStringLiteral("Kart yazıldı.")));
    EXPECT_EQ(one->width(), TFConfirmMsgForm::DesignWidth);
    EXPECT_LT(one->height(), screen.height());
    one->release();

    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("%1. satır: Oda kartı ğüşiöç").arg(i);
    TFConfirmMsgForm *tall = shown(TFConfirmMsgForm::Prepare(TFConfirmMsgForm::Variant::Warning, lines.join(u'\n')));
    EXPECT_EQ(tall->height(), screen.height());
    EXPECT_GT(tall->cxScrollBox2->verticalScrollBar()->maximum(), 0);
    tall->release();

    TFConfirmMsgForm *wide = shown(TFConfirmMsgForm::Prepare(TFConfirmMsgForm::Variant::Info, QString(600, u'Ş')));
    EXPECT_EQ(wide->width(), screen.width() - 100);
    EXPECT_GT(wide->cxScrollBox2->horizontalScrollBar()->maximum(), 0);
    wide->release();
}

TOV_ENGINE_TEST_SUITE(ConfirmMsgFormTest);

} // namespace
