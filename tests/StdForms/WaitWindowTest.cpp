#include "StdForms/Screens.h"
#include "core/Session.h"
#include "StdForms/WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tov::core;
using namespace tov::stdforms;

namespace {

void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(WaitWindow, NestedLevelsCloseOneByOneAndTheLastMessageStays)
{
    TFLoadingForm::ShowWait(QStringLiteral("Veritabanı güncelleniyor..."), true);
    TFLoadingForm::ShowWait(QStringLiteral("Görünümler oluşturuluyor..."), true);
    ASSERT_TRUE(TFLoadingForm::isShowing());
    QPointer<TFLoadingForm> window = TFLoadingForm::window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(324, 53));
    EXPECT_EQ(TFLoadingForm::nesting(), 2);

    TFLoadingForm::CloseWait();
    EXPECT_TRUE(TFLoadingForm::isShowing());
    EXPECT_EQ(window->lblMessage->text(), QStringLiteral("Görünümler oluşturuluyor..."));
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    processDeletes();
    EXPECT_TRUE(window.isNull());

    // Without a window nothing happens; a window opened without a level closes at once.
    EXPECT_NO_THROW(TFLoadingForm::CloseWait());
    TFLoadingForm::ShowWait(QStringLiteral("Bekleyin"));
    TFLoadingForm::ShowWait(QStringLiteral("Bekleyin 2"));
    EXPECT_EQ(TFLoadingForm::nesting(), 0);
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    processDeletes();
}

TEST(WaitWindow, ADoubleClickOrTheIdleTimerClosesALevel)
{
    TFLoadingForm::ShowWait(QStringLiteral("Bir"), true);
    TFLoadingForm::ShowWait(QStringLiteral("İki"), true);
    QPointer<TFLoadingForm> window = TFLoadingForm::window();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->lblMessage, &dbl);
    EXPECT_EQ(TFLoadingForm::nesting(), 1);
    TFLoadingForm::IdleApp();
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 2000);
    // A new message stops the countdown.
    TFLoadingForm::ShowWait(QStringLiteral("Üç"));
    EXPECT_FALSE(window->Timer1->isActive());
    QMetaObject::invokeMethod(window->Timer1, "timeout");
    EXPECT_FALSE(TFLoadingForm::isShowing());
    processDeletes();
}

TEST(WaitWindow, TheCursorIsAlwaysRestored)
{
    ShowBusyCursor(QStringLiteral("sorgu"));
    ShowBusyCursor();
    EXPECT_TRUE(BusyCursorShown());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    TFLoadingForm::ShowWait(QStringLiteral("x"));
    RestoreCursor();
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(TFLoadingForm::isShowing());
    RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    processDeletes();
}

TEST(WaitWindow, ThePleaseWaitFormIsReusedAndFreedOnClose)
{
    ShowPleaseWait(QStringLiteral("Kartlar okunuyor"));
    QPointer<TFBekle> form = PleaseWaitForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lütfen Bekleyiniz..."));
    EXPECT_EQ(form->Lmsg->text(), QStringLiteral("Kartlar okunuyor"));
    ShowPleaseWait(QStringLiteral("Kartlar yazılıyor"));
    EXPECT_EQ(PleaseWaitForm(), form.data());
    SetPleaseWaitText(QStringLiteral("%50"));
    EXPECT_EQ(form->Lmsg->text(), QStringLiteral("%50"));
    ShowBusyCursor();
    ClosePleaseWait();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_NO_THROW(ClosePleaseWait());
    EXPECT_NO_THROW(SetPleaseWaitText(QStringLiteral("yok")));
}

TEST(WaitWindow, TheBalloonStandsInTheMainWindowsCornerForItsSeconds)
{
    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    main.setGeometry(40, 30, 1024, 768);
    main.show();
    SetMainForm(&main);
    ShowBalloonHint(-1, -1, QStringLiteral("Mesaj"), QStringLiteral("Okunmamış 3 mesajınız var"), QString(), 5, 300);
    QWidget *balloon = BalloonHint();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->pos(), main.mapToGlobal(QPoint(804, 668)));
    EXPECT_LE(balloon->width(), 300);
    ASSERT_TRUE(HintTimer());
    EXPECT_EQ(HintTimer()->interval(), 5000);
    EXPECT_TRUE(HintTimer()->isActive());

    // A second balloon restarts the countdown with its own seconds.
    ShowBalloonHint(10, 20, QStringLiteral("Mesaj"), QStringLiteral("Bir mesaj daha"), QString(), 2, 300);
    EXPECT_EQ(balloon->pos(), main.mapToGlobal(QPoint(10, 20)));
    EXPECT_EQ(HintTimer()->interval(), 2000);
    EXPECT_GT(HintTimer()->remainingTime(), 1500);

    QMetaObject::invokeMethod(HintTimer(), "timeout");
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_FALSE(HintTimer()->isActive());
    SetMainForm(nullptr);
}

} // namespace
