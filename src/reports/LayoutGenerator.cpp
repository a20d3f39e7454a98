#include "LayoutGenerator.h"

#include <QRegularExpression>
#include <cmath>

namespace tov::reports {

using namespace tov::report;

namespace {

// Upper case of the letters a to z only, as the template scan compares.
QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

void parseDetailLine(QString detail, QString heading, TemplateFieldTable &t, const ReportDataSource *frDB)
{
    const int open = int(detail.indexOf(QLatin1Char('{')));
    const int close = int(detail.indexOf(QLatin1Char('}')));
    if (open < 0 || close < open)
        return;
    detail = detail.mid(open, close - open + 1);
    heading = heading.mid(open, close - open + 1);
    if (heading.size() < detail.size())
        heading = heading.leftJustified(detail.size(), QLatin1Char(' '));
    t.groupField.clear();
    int index = 0;
    while (true) {
        const int p = int(detail.indexOf(QLatin1Char('[')));
        const int q = int(detail.indexOf(QLatin1Char(']')));
        if (p < 0 || q < 0 || q < p) // a "]" before the "[" would never move on
            break;
        const QString token = detail.mid(p, q - p + 1);
        const int width = q - p + 1;
        if (index >= t.fields.size())
            t.fields.resize(index + 1);
        AlanR &f = t.fields[index];
        f = AlanR();
        // heading: from the token's start leftwards while the character before is not a blank
        int s = p;
        while (s > 0 && heading[s - 1] != u' ')
            --s;
        f.KolonBaslik = heading.mid(s, q - s + 1);
        const QChar marker = token.size() > 1 ? token[1] : QChar();
        const QChar after = token.size() > 2 ? token[2] : QChar();
        if (QStringLiteral(">+~$€|").contains(marker))
            f.Alignment = QStringLiteral("Right");
        if (QStringLiteral(">+~|").contains(marker))
            f.DFormat = QStringLiteral("###,###");
        if (marker == u'~' || marker == u'|') {
            f.DFormat = after == u'1' ? QStringLiteral("###,###.#")
                : after == u'3'       ? QStringLiteral("###,###.###")
                : after == u'4'       ? QStringLiteral("###,###.####")
                                      : QStringLiteral("###,###.##");
        }
        if (marker == u'$' || marker == u'€')
            f.DFormat = QStringLiteral("###,###.##");
        if (marker == u'+' || marker == u'~' || marker == u'$')
            f.AltToplam = true;
        const bool group = marker == u'^';
        // the name: the token stripped of its markers
        QString name = token;
        if (name.contains(QLatin1Char('~')) || name.contains(QLatin1Char('|'))) {
            const int m = int(name.indexOf(QRegularExpression(QStringLiteral("[~|]"))));
            if (m >= 0 && m + 1 < name.size() && name[m + 1] >= u'1' && name[m + 1] <= u'9')
                name.remove(m + 1, 1);
        }
        for (int k = 1; k >= 0; --k)
            if (k < name.size() && name[k] == u'_')
                name.remove(k, 1);
        name.remove(QLatin1Char('$')).remove(QChar(0x20AC));
        for (int c = int(name.indexOf(QLatin1Char(':'))); c >= 0; c = int(name.indexOf(QLatin1Char(':'))))
            name.remove(c, 2);
        for (const QChar ch : {u'>', u'~', u'|', u'^', u'+', u' ', u'[', u']'})
            name.remove(ch);
        if (name.size() > 1 && name[0] == u'.' && name[1].isDigit()) {
            bool ok = false;
            const int column = name.mid(1).toInt(&ok);
            name = ok && frDB && column >= 0 && column < frDB->fieldCount() ? frDB->fieldName(column) : QString();
        }
        f.AlanAdi = name;
        f.GenisLik = width;
        if (group)
            t.groupField = name;
        const QString padded = name.leftJustified(width, QLatin1Char(' '), true);
        detail = detail.left(p) + padded + detail.mid(q + 1);
        heading = heading.left(p) + padded + heading.mid(q + 1);
        t.lastIndex = index;
        ++index;
    }
}

ReportObject memo(const QString &name, double left, double top, double width, double height, const QString &text)
{
    return textObject(name, left, top, width, height, text);
}

Band band(BandKind kind, const QString &name, double height) { return makeBand(kind, name, height); }

FieldKind kindOf(const ReportDataSource *frDB, const QString &field)
{
    if (!frDB)
        return FieldKind::Other;
    const int i = frDB->fieldIndex(field);
    return i < 0 ? FieldKind::Other : frDB->fieldKind(i);
}

} // namespace

int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

TemplateFieldTable AlanlariBelirle(const QStringList &lines, const ReportDataSource *frDB)
{
    TemplateFieldTable t;
    static const char *titleWords[] = {"LİSTESİ", "R A P O R U", "RAPORU", "L İ S T E S İ", "L I S T", "LIST", "R E P O R T", "REPORT"};
    static const char *analysisWords[] = {"A N A L İ Z İ", "ANALİZİ", "A N A L Y ", "ANALY"};
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString upper = asciiUpper(line);
        const bool detail = line.contains(QLatin1Char('{')) && line.contains(QLatin1Char('}'));
        if (!detail)
            for (const char *w : titleWords)
                if (upper.contains(QString::fromUtf8(w))) {
                    t.title = line.trimmed();
                    break;
                }
        for (const char *w : analysisWords)
            if (upper.contains(QString::fromUtf8(w))) {
                t.title = line.trimmed();
                break;
            }
        if (detail)
            parseDetailLine(line, i >= 3 ? lines[i - 2] : QString(), t, frDB);
        if (line.contains(QStringLiteral(">>>>>>>>>")))
            break;
    }
    return t;
}

Layout BuiltInLayout()
{
    Layout l = Layout::empty();
    l.name = QStringLiteral("Sablon");
    Style title;
    title.name = QStringLiteral("Title");
    title.font.size = 14;
    title.font.bold = true;
    l.styles.push_back(title);
    Page &p = l.pages.front();
    p.name = QStringLiteral("Page1");
    Band rt = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 60);
    ReportObject m1 = memo(QStringLiteral("Memo1"), 0, 34, 718, 24, QString());
    m1.style = QStringLiteral("Title");
    m1.font = title.font;
    m1.hAlign = HAlign::Center;
    m1.bandAlign = BandAlign::Width;
    rt.objects.push_back(m1);
    rt.objects.push_back(memo(QStringLiteral("Unvan1"), 0, 0, 400, 32, QString()));
    Band ph = band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 20);
    ReportObject k = memo(QStringLiteral("Kosullar"), 0, 0, 718, 18, QString());
    k.bandAlign = BandAlign::Width;
    k.wordWrap = true;
    k.stretch = true;
    ph.stretch = true;
    ph.objects.push_back(k);
    Band header = band(BandKind::Header, QStringLiteral("Header1"), 18);
    header.reprintOnNewPage = true;
    Band gh = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20);
    gh.condition = QStringLiteral("1");
    ReportObject g = memo(QStringLiteral("GMemo"), 0, 2, 400, 16, QString());
    g.font.bold = true;
    gh.objects.push_back(g);
    Band data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 18);
    data.dataSet = QStringLiteral("frDB");
    ReportObject stripe = memo(QStringLiteral("Memo4"), 0, 0, 718, 18, QString());
    stripe.bandAlign = BandAlign::Width;
    stripe.highlightCondition = QStringLiteral("<Line#> mod 2");
    stripe.highlightFill = QColor(235, 235, 235);
    data.objects.push_back(stripe);
    Band gf = band(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 20);
    Band footer = band(BandKind::Footer, QStringLiteral("Footer1"), 20);
    Band pf = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 20);
    pf.objects.push_back(memo(QStringLiteral("Yetkili"), 0, 2, 300, 16, QString()));
    ReportObject when = memo(QStringLiteral("Memo2"), 0, 2, 200, 16, QStringLiteral("[Date] [Time]"));
    when.bandAlign = BandAlign::Center;
    when.hAlign = HAlign::Center;
    pf.objects.push_back(when);
    ReportObject pages = memo(QStringLiteral("Memo3"), 0, 2, 200, 16, QStringLiteral("Sayfa [Page#] / [TotalPages#]"));
    pages.bandAlign = BandAlign::Right;
    pages.hAlign = HAlign::Right;
    pf.objects.push_back(pages);
    p.bands = {rt, ph, header, gh, data, gf, footer, pf};
    return l;
}

Layout AlanlariYarat(Layout l, const TemplateFieldTable &t, const ReportDataSource *frDB, const GeneratorTexts &texts)
{
    auto column = [](const QString &n) { return QStringLiteral("frDB.\"%1\"").arg(n); };
    auto display = [&](const QString &n) { return QStringLiteral("[%1]").arg(column(n)); };
    int W = 0;
    for (int i = 0; i <= t.lastIndex && i < t.fields.size(); ++i)
        if (!t.fields[i].AlanAdi.isEmpty())
            W += t.fields[i].GenisLik;
    if (W <= 0)
        throw ReportError(QStringLiteral("Şablonda rapora alınacak alan bulunamadı; rapor dizaynı oluşturulmadı."));

    const bool grouped = !t.groupField.isEmpty();
    if (grouped) {
        if (l.findBand(QStringLiteral("GroupHeader1")))
            l.setGroupCondition(QStringLiteral("GroupHeader1"), column(t.groupField));
        if (ReportObject *g = l.findObject(QStringLiteral("GMemo")))
            g->text = display(t.groupField);
    } else {
        l.removeBand(QStringLiteral("GroupHeader1"));
        l.removeBand(QStringLiteral("GroupFooter1"));
    }
    const bool landscape = W > 139;
    if (landscape)
        for (size_t i = 0; i < l.pages.size(); ++i)
            if (l.pages[i].name.compare(QLatin1String("Page1"), Qt::CaseInsensitive) == 0 || l.pages.size() == 1)
                l.setLandscape(int(i), true);
    const double scale = ((W < 140 ? 718.0 : 1060.0) - 3.0 * t.lastIndex) / W;

    if (ReportObject *o = l.findObject(QStringLiteral("Memo1")))
        o->text = t.title;
    if (ReportObject *o = l.findObject(QStringLiteral("Yetkili")))
        o->text = texts.yetkiliCaption + texts.userCode;
    if (ReportObject *o = l.findObject(QStringLiteral("YetkiliAdi")))
        o->text = texts.yetkiliCaption + texts.userName;
    if (!texts.conditions.isEmpty())
        if (ReportObject *o = l.findObject(QStringLiteral("Kosullar")))
            o->text = texts.conditions;
    if (!l.findObject(QStringLiteral("Unvan1")) && l.findBand(QStringLiteral("ReportTitle1")))
        l.addText(QStringLiteral("ReportTitle1"), memo(QStringLiteral("Unvan1"), 0, 0, 400, 32, QString()));
    if (ReportObject *o = l.findObject(QStringLiteral("Unvan1")))
        o->text = QStringLiteral("Tovarin \n") + texts.hotelName;

    double x = 0;
    for (int i = 0; i <= t.lastIndex && i < t.fields.size(); ++i) {
        const AlanR &f = t.fields[i];
        if (f.AlanAdi.isEmpty())
            continue;
        QString name = f.AlanAdi;
        const bool lineNumber = name == u"#";
        if (lineNumber)
            name = QStringLiteral("LINE#");
        const int w = RoundHalfEven(f.GenisLik * scale);
        const HAlign align = f.Alignment == u"Right" ? HAlign::Right : HAlign::Left;
        const FieldKind kind = kindOf(frDB, name);
        const bool floatWithFormat = kind == FieldKind::Float && !f.DFormat.isEmpty();
        if (l.findBand(QStringLiteral("Header1"))) {
            ReportObject h = memo(QStringLiteral("Baslik1"), x, 1, w, 16, f.KolonBaslik);
            h.fill = QColor(128, 0, 0);
            h.font.color = Qt::white;
            l.addText(QStringLiteral("Header1"), h);
        }
        if (l.findBand(QStringLiteral("MasterData1"))) {
            ReportObject d = memo(QStringLiteral("Veri1"), x, 2, w, 15, lineNumber ? QString() : display(name));
            d.hAlign = align;
            if (kind == FieldKind::DateTime) {
                d.formatKind = FormatKind::DateTime;
                const bool time = (name.contains(QLatin1String("TIME")) || name.contains(QLatin1String("Time")) || name.contains(QLatin1String("SAAT")))
                    && !name.contains(QLatin1String("Date")) && !name.contains(QLatin1String("Tarih")) && !name.contains(QStringLiteral("Tarıh"));
                d.format = time ? QStringLiteral("HH:MM") : QStringLiteral("dd.mm.yyyy");
            } else if (floatWithFormat) {
                d.formatKind = FormatKind::Number;
                d.format = f.DFormat.contains(QLatin1Char('.')) ? QStringLiteral("%2.2n") : QStringLiteral("%2.0n");
            }
            l.addText(QStringLiteral("MasterData1"), d);
        }
        if (f.AltToplam) {
            ReportObject s = memo(QStringLiteral("Toplam1"), x, 2, w, 16, QStringLiteral("[SUM(<%1>,MasterData1)]").arg(column(name)));
            s.hAlign = align;
            if (floatWithFormat) {
                s.formatKind = FormatKind::Number;
                s.format = f.DFormat.contains(QLatin1Char('.')) ? QStringLiteral("%2.2f") : QStringLiteral("%2.0f");
            }
            if (l.findBand(QStringLiteral("Footer1")))
                l.addText(QStringLiteral("Footer1"), s);
            if (grouped && l.findBand(QStringLiteral("GroupFooter1"))) {
                ReportObject g = s;
                g.name = QStringLiteral("GToplam1");
                if (floatWithFormat)
                    g.format = QStringLiteral("%2.2f");
                l.addText(QStringLiteral("GroupFooter1"), g);
            }
        }
        x += w + 3;
    }
    return l;
}

} // namespace tov::reports
