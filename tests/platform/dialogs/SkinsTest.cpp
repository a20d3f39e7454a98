// Skins change the whole application's look: a palette of their own on Fusion, "Native" back
// to the platform's style and palette.
#include "platform/dialogs/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

namespace {

// The style the application draws with (a skin wraps Fusion in a style of its own).
QString styleName()
{
    // A skin's proxy style is not itself named Fusion, so the name is read from the style it
    // wraps; an unwrapped style answers for itself.
    const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    return (proxy ? proxy->baseStyle() : QApplication::style())->name();
}

TEST(Skins, EachSkinHasItsPaletteAndNativeTurnsThemOff)
{
    // Has to be read before the first applySkin: style and palette belong to the whole
    // application, and this is the value that "Native" must restore.
    const QString nativeStyle = styleName();
    auto window = [] { return QApplication::palette().color(QPalette::Window); };
    // Equal colours collapse in the set, so its size matches the number of names only if no two
    // skins share a window colour.
    QSet<QRgb> colours;
    for (const QString &name : tov::ui::skinNames()) {
        tov::ui::applySkin(name);
        EXPECT_EQ(styleName().toLower(), QStringLiteral("fusion")) << name.toStdString();
        // Asserted, not just expected, because the next check dereferences the optional.
        ASSERT_TRUE(tov::ui::skinWindowColour(name)) << name.toStdString();
        EXPECT_EQ(window(), *tov::ui::skinWindowColour(name)) << name.toStdString();
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(Qt::black));
        colours.insert(window().rgb());
    }
    EXPECT_EQ(colours.size(), tov::ui::skinNames().size()) << "every skin looks different";
    for (const char *day : {"Lilian", "Office2010Blue", "MoneyTwins", "Xmas2008Blue", "Caramel", "Blue"})
        EXPECT_TRUE(tov::ui::skinNames().contains(QString::fromLatin1(day))) << day;

    tov::ui::applySkin(QStringLiteral("caramel")); // names in any case
    EXPECT_EQ(window(), *tov::ui::skinWindowColour(QStringLiteral("Caramel")));

    tov::ui::applySkin(QStringLiteral("Native"));
    EXPECT_EQ(styleName(), nativeStyle);
    // No fixed colour is expected here: the palette has to be the one the restored style itself
    // proposes.
    EXPECT_EQ(window(), QApplication::style()->standardPalette().color(QPalette::Window));
    EXPECT_FALSE(tov::ui::skinWindowColour(QStringLiteral("Native")));

    // An unknown skin is plain Fusion; an empty name changes nothing.
    tov::ui::applySkin(QStringLiteral("Bilinmeyen"));
    EXPECT_EQ(styleName().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(window(), QApplication::style()->standardPalette().color(QPalette::Window));
    // A skin with a known colour goes on first, so that the empty name has something it could
    // wrongly reset.
    tov::ui::applySkin(QStringLiteral("Blue"));
    tov::ui::applySkin(QString());
    EXPECT_EQ(window(), *tov::ui::skinWindowColour(QStringLiteral("Blue")));
}

TEST(Skins, TheBarsOverflowIconsAreFusionsOwnWhenDrawn)
{
    tov::ui::applySkin(QStringLiteral("Blue"));
    // The wrapped style is the reference for the icons below, so the test needs a skin that
    // installs a proxy.
    const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_TRUE(proxy);
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            // The icon is requested for both layout directions, since a style may mirror it for
            // right-to-left.
            option.direction = direction;
            const QIcon icon = QApplication::style()->standardIcon(which, &option);
            // QIcon has no equality operator, so both icons are rendered at the same size and
            // compared pixel by pixel.
            const QImage drawn = icon.pixmap(QSize(16, 16)).toImage();
            const QImage fusion = proxy->baseStyle()->standardIcon(which, &option).pixmap(QSize(16, 16)).toImage();
            EXPECT_FALSE(icon.isNull());
            // Two null images compare equal, so without this check the comparison below would pass
            // even if nothing had been drawn.
            EXPECT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn, fusion) << which << " " << direction;
        }
}

} // namespace
