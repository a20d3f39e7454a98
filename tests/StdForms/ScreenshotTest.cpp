// Pictures of the message box, a confirmation and the wait window, saved beside the build's
// programs (<build>/screenshots) for a look by eye: Turkish letters must render.
#include "StdForms/ConfirmMsgForm.h"
#include "core/Globals.h"
#include "StdForms/WaitWindow.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tov::stdforms;

namespace {

// Both cases of six letters; ı and İ are separate letters, not forms of one another.
const QString turkishLetters = QStringLiteral("çÇğĞıİöÖşŞüÜ");

QString screenshotFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    // Creates parent folders as needed and also succeeds if the folder already exists.
    QDir().mkpath(folder);
    return folder;
}

// The widget's font has every Turkish letter, so none is drawn as a box.
void expectTurkishGlyphs(const QWidget *w)
{
    // A failure prints the code point in hexadecimal, for example U+11f for ğ.
    const QFontMetrics metrics(w->font());
    for (QChar c : turkishLetters)
        EXPECT_TRUE(metrics.inFont(c)) << QFontInfo(w->font()).family().toStdString() << " lacks U+" << std::hex << int(c.unicode());
}

// A failed ASSERT leaves this function but not the calling test, which then goes on to the next
// picture.
void save(QWidget *w, const QString &name)
{
    w->show();
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    const QString path = screenshotFolder() + u'/' + name;
    ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();
    // Something was drawn: the picture is not a single colour.
    const QImage image = shot.toImage();
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough: a 300 by 150 picture gives 100 by 50
    // samples. A blank one yields a single colour, while smoothed text and borders yield many.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10) << name.toStdString();
}

TEST(Screenshots, MessageBoxConfirmationAndWaitWindow)
{
    tov::core::ConfigProgName = QStringLiteral("HOTEL");
    TFConfirmMsgForm *info = TFConfirmMsgForm::Prepare(
        TFConfirmMsgForm::Variant::Info,
        QStringLiteral("Kapı kartı yazıldı: Oda 101, çıkış 07.03.2024 12:00.\nMüşteri: Şükrü Öztürk — İyi günler dileriz!\n") + turkishLetters);
    expectTurkishGlyphs(info->lblmsg);
    save(info, QStringLiteral("message-box.png"));
    info->release();

    TFConfirmMsgForm *confirm = TFConfirmMsgForm::Prepare(
        TFConfirmMsgForm::Variant::Confirm, QStringLiteral("Bu kartı silmek istediğinize emin misiniz?\nOda 204 — Çağla Işık"), nullptr, true);
    // The button is checked because its caption contains ı; the & in it marks the shortcut letter.
    expectTurkishGlyphs(confirm->btnNo);
    save(confirm, QStringLiteral("confirmation.png"));
    EXPECT_EQ(confirm->btnNo->text(), QStringLiteral("&Hayır"));
    confirm->release();

    // ShowWait returns nothing used here, so the window is fetched through window() and checked
    // before its members are touched.
    tov::stdforms::TFLoadingForm::ShowWait(QStringLiteral("Lütfen bekleyiniz, veritabanı güncelleniyor… ") + turkishLetters);
    tov::stdforms::TFLoadingForm *wait = tov::stdforms::TFLoadingForm::window();
    ASSERT_TRUE(wait);
    expectTurkishGlyphs(wait->lblMessage);
    save(wait, QStringLiteral("wait-window.png"));
    tov::stdforms::TFLoadingForm::CloseWait();
    // Objects given to deleteLater() are destroyed when this event is delivered. No event loop
    // runs here, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
