#include "platform/dialogs/Skins.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <array>

namespace tov::ui {

namespace {

// A style icon that the style makes when it is first drawn or measured. The overflow buttons of
// tool bars and menu bars take their icon as the bar is built, and the style reads its icon files
// through every image-format plugin the system has: each start of the program would load them
// for a button that shows only when a bar overflows.
class DeferredStyleIcon : public QIconEngine {
public:
    DeferredStyleIcon(QStyle *style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction)
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return icon().pixmap(size, mode, state); }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override { return icon().actualSize(size, mode, state); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new DeferredStyleIcon(*this); }
    QString key() const override { return QStringLiteral("DeferredStyleIcon"); }

private:
    const QIcon &icon()
    {
        if (!made_) {
            made_ = true;
            QStyleOption option;
            option.direction = direction_; // the icon points the way the bar overflows
            icon_ = (style_ ? style_.data() : QApplication::style())->standardIcon(which_, &option);
        }
        return icon_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    bool made_ = false;
    QIcon icon_;
};

// Fusion with the bars' overflow icons made when they are first needed.
class SkinStyle : public QProxyStyle {
public:
    explicit SkinStyle(QStyle *fusion) : QProxyStyle(fusion) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStyleIcon(baseStyle(), which,
                                               option ? option->direction : widget ? widget->layoutDirection() : QApplication::layoutDirection()));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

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
    QApplication::setStyle(new SkinStyle(fusion));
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
