#include "PreparedReport.h"

#include <cmath>

namespace tov::report {

namespace {
QByteArray styleKey(const TextStyle &s)
{
    QByteArray k;
    k.reserve(96);
    k += s.font.family.toUtf8();
    k += '\x1f';
    k += QByteArray::number(s.font.size) + char('0' + s.font.bold) + char('0' + s.font.italic) + char('0' + s.font.underline);
    k += QByteArray::number(s.font.color.rgba()) + ':' + QByteArray::number(s.fill.isValid() ? s.fill.rgba() : 0)
        + ':' + QByteArray::number(s.fill.isValid());
    k += char('0' + s.frame.left) + char('0' + s.frame.top) + char('0' + s.frame.right) + char('0' + s.frame.bottom);
    k += QByteArray::number(s.frame.width) + ':' + QByteArray::number(s.frame.color.rgba());
    k += char('0' + int(s.hAlign)) + char('0' + int(s.vAlign));
    return k;
}
QString n(double v) { return QString::number(std::lround(v)); }
} // namespace

quint32 PreparedReport::styleIndex(const TextStyle &style)
{
    const QByteArray key = styleKey(style);
    auto it = styleIndex_.constFind(key);
    if (it != styleIndex_.constEnd())
        return *it;
    const quint32 index = quint32(styles.size());
    styles.push_back(style);
    styleIndex_.insert(key, index);
    return index;
}

quint32 PreparedReport::geometryIndex(const TextGeometry &g)
{
    QByteArray key(reinterpret_cast<const char *>(&g.x), sizeof(float) * 3);
    key.append(reinterpret_cast<const char *>(&g.style), sizeof(g.style));
    auto it = geometryIndex_.constFind(key);
    if (it != geometryIndex_.constEnd())
        return *it;
    const quint32 index = quint32(geometries.size());
    geometries.push_back(g);
    geometryIndex_.insert(key, index);
    return index;
}

QString PreparedReport::dump() const
{
    QString out;
    for (size_t p = 0; p < pages.size(); ++p) {
        const PreparedPage &pg = pages[p];
        out += QStringLiteral("page %1 %2x%3\n").arg(p + 1).arg(n(pg.widthPx), n(pg.heightPx));
        for (size_t i = 0; i < pg.texts.size(); ++i) {
            const QRectF r = rect(pg.texts[i]);
            QString s = pg.text(i);
            s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            out += QStringLiteral("text %1,%2 %3x%4 \"%5\"\n").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()), s);
        }
        for (const auto &l : pg.lines)
            out += QStringLiteral("line %1,%2 %3,%4\n").arg(n(l.x1), n(l.y1), n(l.x2), n(l.y2));
        for (const auto &pic : pg.pictures)
            out += QStringLiteral("picture %1,%2 %3x%4\n").arg(n(pic.rect.x()), n(pic.rect.y()), n(pic.rect.width()), n(pic.rect.height()));
    }
    return out;
}

QStringList PreparedReport::texts(int page) const
{
    QStringList out;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (page >= 0 && int(p) != page)
            continue;
        for (size_t i = 0; i < pages[p].texts.size(); ++i)
            out << pages[p].text(i);
    }
    return out;
}

qint64 PreparedReport::memoryBytes() const
{
    qint64 bytes = qint64(sizeof(*this)) + qint64(styles.capacity() * sizeof(TextStyle))
        + qint64(geometries.capacity() * sizeof(TextGeometry)) + qint64(pages.capacity() * sizeof(PreparedPage));
    for (const auto &p : pages)
        bytes += qint64(p.texts.capacity() * sizeof(TextPrim)) + p.chars.capacity()
            + qint64(p.lines.capacity() * sizeof(LinePrim)) + qint64(p.pictures.capacity() * sizeof(PicturePrim));
    for (const auto &img : images)
        bytes += img.sizeInBytes();
    return bytes;
}

qint64 PreparedReport::textBytes() const
{
    qint64 bytes = 0;
    for (const auto &p : pages)
        bytes += p.chars.size();
    return bytes;
}

PreparedReport::Hit PreparedReport::find(const QString &what, Hit from, Qt::CaseSensitivity cs) const
{
    if (what.isEmpty())
        return {-1, -1};
    int p = qMax(0, from.page), t = from.page < 0 ? 0 : from.text + 1;
    for (; p < int(pages.size()); ++p, t = 0)
        for (; t < int(pages[size_t(p)].texts.size()); ++t)
            if (pages[size_t(p)].text(size_t(t)).contains(what, cs))
                return {p, t};
    return {-1, -1};
}

} // namespace tov::report
