/*
 * Drives the prompts without a user: a timer waits for the modal dialog, the test's callback
 * presses, types or closes, and the test then checks what the blocking call returned. The callback
 * has to be queued before the prompt is opened, since the prompt call returns only after its
 * dialog has closed. What the callback sees in the dialog is copied into locals of the test and
 * checked once the call is back.
 */
#include "platform/dialogs/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace tov::ui;

namespace {

std::string str(const QString &s) { return s.toStdString(); }

// Runs `act` on the next modal dialog once it is up (the timer fires inside the dialog's own
// event loop); a dialog that `act` left open is rejected.
void whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    // The counter is shared because the lambda's own captures are const; the pointer lets
    // successive ticks count in one place.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget *w = QApplication::activeModalWidget();
        // Gives up after 500 ticks of 10 ms, about 5 seconds, so a dialog that never opens does
        // not keep the timer alive.
        if (!w && ++*tries < 500)
            return;
        // Stopped before `act` runs, so that an event loop started inside `act` cannot fire it a
        // second time. The timer is in the middle of its own signal here, hence deleteLater and
        // not delete.
        timer->stop();
        timer->deleteLater();
        if (!w)
            return;
        act(w);
        // A failed check inside `act` must not leave the dialog waiting.
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    });
    timer->start(10);
}

} // namespace

// The Qt dialogs, driven headless.

TEST(QtPrompts, MessageBoxReturnsThePressedButton)
{
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press; // NoButton: close with Escape
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, QMessageBox::No, Answer::No},
        {Buttons::YesNo, QMessageBox::NoButton, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::NoButton, Answer::Cancel},
    };
    QtPrompts qt;
    for (const Case &c : cases) {
        QString title, text;
        // Capturing locals by reference works because message() blocks in this same scope until
        // the dialog is gone.
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(qt.message(MessageKind::Confirmation, "Onay", "Emin misiniz?", c.buttons), c.expected);
        EXPECT_EQ(str(title), "Onay");
        EXPECT_EQ(str(text), "Emin misiniz?");
    }
}

TEST(QtPrompts, PasswordIsHiddenAndCancelGivesNothing)
{
    QtPrompts qt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        echo = dialog->textEchoMode();
        dialog->setTextValue("gizli");
        dialog->accept();
    });
    EXPECT_EQ(qt.enterPassword("Giriş", "Şifre"), QString("gizli"));
    EXPECT_EQ(echo, QLineEdit::Password);

    QString shownDefault;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        shownDefault = dialog->textValue();
        dialog->reject();
    });
    // Cancel must come back as nullopt and not as the default "101" or an empty string, which a
    // user could also have confirmed.
    EXPECT_EQ(qt.enterText("Oda", "Oda numarası", "101"), std::nullopt);
    EXPECT_EQ(str(shownDefault), "101");
}

TEST(QtPrompts, SaveDialogAddsTheDefaultSuffix)
{
    QTemporaryDir dir;
    QtPrompts qt;
    QStringList filters;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile("liste");
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = qt.saveFile("Kaydet", "Text|*.txt", dir.path(), "txt");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(str(*chosen), str(dir.path() + "/liste.txt"));
    EXPECT_EQ(filters, QStringList{"Text (*.txt)"});
}
