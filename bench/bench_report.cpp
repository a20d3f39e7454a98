// The banded report engine on a list report (the layout the template generator makes: a title,
// a page header, column headings, one data band of six columns, column sums, a page footer with
// "page n / total", A4 landscape, about 33 rows a page).
// 1. Prepared and written to PDF (the run the program makes), against a bare program that
//    draws the same texts at the same positions with QPdfWriter and QPainter: ratio per pair.
// 2. Preparing 100,000 rows against 10,000 rows (linear growth: at most 11 times).
// 3. Memory of the prepared report against the bytes of its texts.
// Each figure is the median of several paired runs. "bench_report 1000000" adds a 1M-row line.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRender.h"
#include "platform/report/TextMetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tov::report;

namespace {

ReportObject memo(const QString &name, double left, double top, double width, double height, const QString &text, HAlign align = HAlign::Left)
{
    ReportObject o = textObject(name, left, top, width, height, text);
    o.hAlign = align;
    return o;
}

Layout listLayout()
{
    Layout l = Layout::empty();
    Page &p = l.pages.front();
    p.landscape = true;
    auto band = [](BandKind k, const QString &name, double h) { return makeBand(k, name, h); };
    Band title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40);
    title.objects.push_back(memo(QStringLiteral("Memo1"), 0, 0, 600, 24, QStringLiteral("KONAKLAYAN MİSAFİR LİSTESİ")));
    Band ph = band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 20);
    ph.objects.push_back(memo(QStringLiteral("Kosullar"), 0, 0, 600, 16, QStringLiteral("Tarih: 01.01.2025 - 31.01.2025")));
    Band header = band(BandKind::Header, QStringLiteral("Header1"), 20);
    header.reprintOnNewPage = true;
    Band data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 20);
    data.dataSet = QStringLiteral("frDB");
    Band footer = band(BandKind::Footer, QStringLiteral("Footer1"), 20);
    const struct {
        const char *field, *caption;
        double width;
        bool right, sum;
    } cols[] = {{"ODANO", "Oda", 60, false, false}, {"ADI", "Adı", 200, false, false}, {"SOYADI", "Soyadı", 200, false, false},
                {"GIRIS", "Giriş", 100, false, false}, {"ULKE", "Ülke", 200, false, false}, {"TUTAR", "Tutar", 120, true, true}};
    double x = 0;
    int n = 0;
    for (const auto &c : cols) {
        ReportObject h = memo(QStringLiteral("H%1").arg(++n), x, 1, c.width, 16, QString::fromUtf8(c.caption));
        h.fill = QColor(128, 0, 0);
        h.font.color = Qt::white;
        header.objects.push_back(h);
        ReportObject d = memo(QStringLiteral("D%1").arg(n), x, 2, c.width, 15, QStringLiteral("[frDB.\"%1\"]").arg(QLatin1String(c.field)),
                              c.right ? HAlign::Right : HAlign::Left);
        if (c.sum) {
            d.formatKind = FormatKind::Number;
            d.format = QStringLiteral("%2.2n");
            ReportObject s = memo(QStringLiteral("S%1").arg(n), x, 2, c.width, 16,
                                  QStringLiteral("[SUM(<frDB.\"%1\">,MasterData1)]").arg(QLatin1String(c.field)), HAlign::Right);
            s.formatKind = FormatKind::Number;
            s.format = QStringLiteral("%2.2f");
            footer.objects.push_back(s);
        }
        data.objects.push_back(d);
        x += c.width + 3;
    }
    Band pf = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 20);
    pf.objects.push_back(memo(QStringLiteral("Yetkili"), 0, 0, 300, 16, QStringLiteral("Yetkili: ADMIN")));
    pf.objects.push_back(memo(QStringLiteral("Sayfa"), 700, 0, 300, 16, QStringLiteral("Sayfa : [Page#]/[TotalPages#]"), HAlign::Right));
    p.bands = {title, ph, header, data, footer, pf};
    return l;
}

std::unique_ptr<MemoryDataSource> rows(int count)
{
    auto src = std::make_unique<MemoryDataSource>(
        QStringList{QStringLiteral("ODANO"), QStringLiteral("ADI"), QStringLiteral("SOYADI"), QStringLiteral("GIRIS"), QStringLiteral("ULKE"),
                    QStringLiteral("TUTAR")});
    static const char *first[] = {"Ayşe", "Mehmet", "Çağla", "İsmail", "Gülşen", "Oğuz", "Şükrü", "Ümran"};
    static const char *last[] = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Öztürk", "Aydın", "Güneş"};
    static const char *country[] = {"Türkiye", "Almanya", "İngiltere", "Rusya", "Hollanda", "Fransa"};
    src->reserve(count);
    for (int i = 0; i < count; ++i)
        src->addRow({100 + i % 400, QString::fromUtf8(first[i % 8]) + QString::number(i), QString::fromUtf8(last[(i / 8) % 8]),
                     QDate(2025, 1, 1 + i % 28), QString::fromUtf8(country[i % 6]), double((i * 37) % 10000) / 4.0});
    return src;
}

// What the bare program draws: the same texts, fonts and positions, taken from the prepared report.
struct BareText {
    QPointF at;
    int font;
    QString text;
};
struct BarePage {
    std::vector<BareText> texts;
    std::vector<QRectF> fills;
};

std::vector<BarePage> bareCopy(const PreparedReport &r, std::vector<FontSpec> &fonts)
{
    std::vector<BarePage> pages;
    for (const auto &style : r.styles)
        fonts.push_back(style.font);
    for (const auto &pg : r.pages) {
        BarePage bp;
        for (size_t i = 0; i < pg.texts.size(); ++i) {
            const TextPrim &t = pg.texts[i];
            const QRectF rc = r.rect(t);
            const TextStyle &st = r.style(t);
            const QString s = pg.text(i);
            const QFontMetricsF &fm = metricsFor(st.font);
            double x = rc.left() + 2;
            if (st.hAlign == HAlign::Right)
                x = rc.right() - 2 - fm.horizontalAdvance(s);
            if (st.fill.isValid())
                bp.fills.push_back(rc);
            bp.texts.push_back({QPointF(x, rc.top() + 1 + fm.ascent()), int(r.geometries[t.geometry].style), s});
        }
        pages.push_back(std::move(bp));
    }
    return pages;
}

void bareWrite(const std::vector<BarePage> &pages, const std::vector<FontSpec> &specs, const QString &path)
{
    QPdfWriter w(path);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Landscape);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    std::vector<QFont> fonts;
    for (const auto &s : specs)
        fonts.push_back(makeFont(s, 1200));
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i)
            w.newPage();
        p.save();
        p.scale(1200 / 96.0, 1200 / 96.0);
        for (const auto &f : pages[i].fills)
            p.fillRect(f, QColor(128, 0, 0));
        int last = -1;
        for (const auto &t : pages[i].texts) {
            if (t.font != last) {
                p.setFont(fonts[size_t(t.font)]);
                last = t.font;
            }
            p.drawText(t.at, t.text);
        }
        p.restore();
    }
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

PreparedReport prepareRows(ReportDataSource &src)
{
    ReportEngine engine(listLayout());
    engine.bind(QStringLiteral("frDB"), &src);
    return engine.prepare();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int big = argc > 1 ? atoi(argv[1]) : 0;
    QTemporaryDir dir;

    // 1. prepare + PDF against the bare drawing, 10,000 and 100,000 rows
    for (int count : {10000, 100000}) {
        auto src = rows(count);
        const int runs = count > 10000 ? 3 : 5;
        std::vector<double> ratios, ours, bare;
        int pages = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const PreparedReport r = prepareRows(*src);
            writePdf(r, dir.filePath(QStringLiteral("ours.pdf")));
            const double a = seconds(t);
            pages = r.pageCount();
            std::vector<FontSpec> fonts;
            const auto copy = bareCopy(r, fonts);
            t.restart();
            bareWrite(copy, fonts, dir.filePath(QStringLiteral("bare.pdf")));
            const double b = seconds(t);
            ours.push_back(a);
            bare.push_back(b);
            ratios.push_back(a / b);
        }
        std::printf("list report %6d rows, %5d pages: prepare + PDF %.3f s, bare QPdfWriter %.3f s, ratio %.2f (target < 1.5); pdf %lld bytes vs bare %lld\n",
                    count, pages, median(ours), median(bare), median(ratios), QFile(dir.filePath(QStringLiteral("ours.pdf"))).size(),
                    QFile(dir.filePath(QStringLiteral("bare.pdf"))).size());
    }

    // 2. preparing 10,000, 100,000 (and on request more) rows: time per row must not grow
    std::vector<int> counts{10000, 100000};
    if (big > 0)
        counts.push_back(big);
    double base = 0;
    for (int count : counts) {
        auto src = rows(count);
        std::vector<double> times;
        qint64 mem = 0, text = 0;
        int pages = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const PreparedReport r = prepareRows(*src);
            times.push_back(seconds(t));
            mem = r.memoryBytes();
            text = r.textBytes();
            pages = r.pageCount();
        }
        const double m = median(times);
        if (base == 0)
            base = m;
        std::printf("prepare %7d rows, %6d pages: %.3f s, %.2f x the 10,000-row time (linear: %d); memory %lld bytes = %.2f x its %lld bytes of text (target < 3)\n",
                    count, pages, m, m / base, count / 10000, mem, double(mem) / double(text), text);
    }
    return 0;
}
