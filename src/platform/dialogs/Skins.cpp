#include "platform/dialogs/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <array>

namespace tov::ui {

namespace {

struct Skin {
    const char *name;
    QRgb window, base, alternate, button, highlight;
};

// Light window colours with a highlight of the same hue, so texts stay black on white boxes.
constexpr std::array<Skin, 6> skins{{
    {"Blue", 0xDFE8F6, 0xFFFFFF, 0xEEF3FB, 0xD5E2F4, 0x3D6FB5},
    {"Lilian", 0xF1E6EF, 0xFFFFFF, 0xF8F0F6, 0xE8D6E4, 0xA4528E},
    {"Office2010Blue", 0xCFDDEE, 0xFFFFFF, 0xE9F0F8, 0xC2D4EA, 0x2B579A},
    {"MoneyTwins", 0xE2E8F0, 0xFFFFFF, 0xF0F3F8, 0xD3DCE8, 0x4A6FA5},
    {"Xmas2008Blue", 0xC9D9EC, 0xFFFFFF, 0xE4EDF7, 0xB9CDE6, 0x1F4E8C},
    {"Caramel", 0xEFE3CF, 0xFFFCF6, 0xF7EEDF, 0xE4D2B4, 0x9C6A34},
}};

const Skin *find(const QString &name)
{
    for (const Skin &s : skins)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The style the platform chose before any skin was applied.
QString nativeStyleName()
{
    static const QString name = QApplication::style() ? QApplication::style()->name() : QStringLiteral("fusion");
    return name;
}

} // namespace

QStringList skinNames()
{
    QStringList names;
    for (const Skin &s : skins)
        names << QLatin1String(s.name);
    return names;
}

std::optional<QColor> skinWindowColour(const QString &name)
{
    if (const Skin *s = find(name))
        return QColor(s->window);
    return std::nullopt;
}

void applySkin(const QString &name)
{
    if (name.isEmpty())
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString native = nativeStyleName();
    if (name.compare(u"Native", Qt::CaseInsensitive) == 0) {
        if (QStyle *style = QStyleFactory::create(native)) {
            QApplication::setStyle(style);
            QApplication::setPalette(style->standardPalette());
        }
        return;
    }
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return;
    QApplication::setStyle(fusion);
    QPalette p = fusion->standardPalette();
    if (const Skin *s = find(name)) {
        const QColor window(s->window), button(s->button);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::Base, QColor(s->base));
        p.setColor(QPalette::AlternateBase, QColor(s->alternate));
        p.setColor(QPalette::Button, button);
        p.setColor(QPalette::Light, button.lighter(125));
        p.setColor(QPalette::Midlight, button.lighter(110));
        p.setColor(QPalette::Mid, button.darker(130));
        p.setColor(QPalette::Dark, button.darker(160));
        p.setColor(QPalette::Highlight, QColor(s->highlight));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::ToolTipBase, QColor(s->alternate));
        p.setColor(QPalette::ToolTipText, Qt::black);
    }
    QApplication::setPalette(p);
}

} // namespace tov::ui
