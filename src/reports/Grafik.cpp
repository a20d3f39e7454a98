#include "reports/Grafik.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/TDDSet.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tov::reports {

using tov::db::FieldType;

namespace {

bool isNumber(FieldType t)
{
    // BigInt too: counts and sums of whole numbers come back as 64-bit on PostgreSQL and SQLite
    // where SQL Server gives int.
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::BigInt || t == FieldType::Float;
}

const QColor barColour(0, 128, 255);

QColor sliceColour(int i)
{
    static const QColor colours[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                     QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
                                     QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(128, 128, 0),
                                     QColor(128, 0, 128), QColor(192, 192, 192), QColor(0, 255, 255)};
    return colours[i % int(std::size(colours))];
}

QString bracket(const QString &name) { return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']'; }

// Where the statement's own closing ORDER BY starts at the top level (outside literals, quoted
// names, comments and parentheses); -1 when it has none.
qsizetype lastTopLevelOrderBy(const QString &sql)
{
    qsizetype found = -1;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n; ++i) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_'))) {
            static const QRegularExpression orderBy(QStringLiteral("\\AORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
            if (orderBy.match(QStringView(sql).mid(i)).hasMatch())
                found = i;
        } else if (depth == 0 && found >= 0 && QStringView(u"uUeEiI").contains(c)) {
            // An ORDER BY before a UNION belongs to the part, not to the whole.
            static const QRegularExpression setOp(QStringLiteral("\\A(UNION|EXCEPT|INTERSECT)\\b"), QRegularExpression::CaseInsensitiveOption);
            if ((i == 0 || !sql[i - 1].isLetterOrNumber()) && setOp.match(QStringView(sql).mid(i)).hasMatch())
                found = -1;
        }
    }
    return found;
}

} // namespace

QStringList ChartXFields(tov::db::DataSet &ds)
{
    QStringList out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (!isNumber(ds.field(i).dataType()))
            out << ds.field(i).fieldName();
    return out;
}

QStringList ChartYFields(tov::db::DataSet &ds)
{
    QStringList out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (isNumber(ds.field(i).dataType()))
            out << ds.field(i).fieldName();
    return out;
}

QString ChartSummarySql(const QString &detailSql, const QString &x, const QString &y)
{
    QString inner = detailSql.trimmed();
    while (inner.endsWith(u';'))
        inner.chop(1);
    const qsizetype at = lastTopLevelOrderBy(inner);
    if (at >= 0)
        inner = inner.left(at).trimmed();
    return QStringLiteral("SELECT ") + bracket(x) + QStringLiteral(",SUM(") + bracket(y) + QStringLiteral(") AS ") + bracket(y)
           + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS TBL1 GROUP BY ") + bracket(x);
}

// ---------------------------------------------------------------- the chart area

GrafikChart::GrafikChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GChart"));
    setMinimumSize(320, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void GrafikChart::setPoints(Kind kind, QVector<ChartPoint> points)
{
    kind_ = kind;
    points_ = std::move(points);
    update();
}

void GrafikChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, rect());
}

void GrafikChart::paint(QPainter &p, const QRect &area) const
{
    p.fillRect(area, Qt::white);
    if (points_.isEmpty() || kind_ == Kind::None) {
        p.setPen(Qt::darkGray);
        p.drawText(area, Qt::AlignCenter, tov::core::Translate(QStringLiteral("Grafik için veri yok")));
        return;
    }
    kind_ == Kind::Bar ? paintBars(p, area) : paintPie(p, area);
}

void GrafikChart::paintBars(QPainter &p, const QRect &area) const
{
    const QFontMetrics fm = p.fontMetrics();
    double maxV = 0, minV = 0;
    for (const ChartPoint &pt : points_) {
        maxV = std::max(maxV, pt.value);
        minV = std::min(minV, pt.value);
    }
    if (maxV == minV)
        maxV = minV + 1;
    const int left = area.left() + fm.horizontalAdvance(QStringLiteral("-0000000")) + 8;
    // The bottom labels may take two lines.
    const QRect plot(left, area.top() + fm.height() + 20 + 8, area.right() - left - 10,
                     area.height() - 3 * fm.height() - 20 - 24);
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    auto yOf = [&](double v) { return plot.bottom() - (v - minV) / (maxV - minV) * plot.height(); };
    for (int t = 0; t <= 4; ++t) {
        const double v = minV + (maxV - minV) * t / 4;
        const int y = int(yOf(v));
        p.setPen(QColor(220, 220, 220));
        p.drawLine(plot.left() + 1, y, plot.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(area.left(), y - fm.height() / 2, left - area.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QLocale().toString(v, 'f', std::abs(maxV - minV) < 10 ? 1 : 0));
    }
    const int n = int(points_.size());
    const double slot = double(plot.width()) / n;
    const double barWidth = std::max(1.0, slot * 0.7);
    const QLocale tr(QLocale::Turkish);
    for (int i = 0; i < n; ++i) {
        const ChartPoint &pt = points_[i];
        const double cx = plot.left() + slot * (i + 0.5);
        const double base = yOf(minV < 0 ? 0 : minV);
        const QRectF bar(cx - barWidth / 2, std::min(base, yOf(pt.value)), barWidth, std::abs(base - yOf(pt.value)));
        p.fillRect(bar, barColour);
        p.setPen(barColour.darker(150));
        p.drawRect(bar);
        // The value mark above the bar on an arrow of 20.
        p.setPen(Qt::black);
        const QString mark = QLocale().toString(pt.value, 'g', 12);
        const double arrowTop = bar.top() - 20;
        p.drawLine(QPointF(cx, bar.top()), QPointF(cx, arrowTop));
        const int mw = fm.horizontalAdvance(mark) + 6;
        const QRectF markBox(cx - mw / 2.0, arrowTop - fm.height() - 2, mw, fm.height() + 2);
        p.fillRect(markBox, QColor(255, 255, 225));
        p.drawRect(markBox);
        p.drawText(markBox, Qt::AlignCenter, mark);
        const QString label = pt.x.isValid() ? tr.toString(pt.x.date(), QStringLiteral("dd MMM")) : pt.label;
        p.drawText(QRectF(cx - slot / 2, plot.bottom() + 4, slot, 2 * fm.height() + 2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   label);
    }
}

void GrafikChart::paintPie(QPainter &p, const QRect &area) const
{
    const QFontMetrics fm = p.fontMetrics();
    double total = 0;
    int legendWidth = 0;
    for (const ChartPoint &pt : points_) {
        total += std::max(0.0, pt.value);
        legendWidth = std::max(legendWidth, fm.horizontalAdvance(pt.label + QStringLiteral("  ") + QLocale().toString(pt.value, 'g', 12)));
    }
    legendWidth = std::min(legendWidth + 30, area.width() / 3);
    const QRect legend(area.right() - legendWidth - 10, area.top() + 10, legendWidth, area.height() - 20);
    const int side = std::max(10, std::min(area.width() - legendWidth - 60, area.height() - 4 * fm.height()) - 40);
    const QRectF pie(area.left() + (area.width() - legendWidth - side) / 2.0, area.top() + (area.height() - side) / 2.0, side, side);
    double angle = 90;
    for (int i = 0; i < points_.size(); ++i) {
        const ChartPoint &pt = points_[i];
        if (total <= 0 || pt.value <= 0)
            continue;
        const double span = 360.0 * pt.value / total;
        p.setPen(Qt::black);
        p.setBrush(sliceColour(i));
        p.drawPie(pie, int(angle * 16), int(-span * 16));
        // Label and percentage just outside the slice.
        const double mid = (angle - span / 2) * M_PI / 180;
        const QPointF c = pie.center();
        const double r = side / 2.0;
        const QPointF from(c.x() + r * std::cos(mid), c.y() - r * std::sin(mid));
        const QPointF to(c.x() + (r + 16) * std::cos(mid), c.y() - (r + 16) * std::sin(mid));
        p.drawLine(from, to);
        const QString mark = pt.label + QStringLiteral(" ") + QLocale().toString(100.0 * pt.value / total, 'f', 0) + u'%';
        const int mw = fm.horizontalAdvance(mark) + 6;
        QRectF box(to.x() - (std::cos(mid) < 0 ? mw : 0), to.y() - fm.height() / 2.0, mw, fm.height() + 2);
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, mark);
        angle -= span;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRect(legend.adjusted(0, 0, 0, -(legend.height() - (fm.height() + 4) * int(points_.size()) - 8)));
    int y = legend.top() + 4;
    for (int i = 0; i < points_.size(); ++i) {
        const ChartPoint &pt = points_[i];
        p.fillRect(QRect(legend.left() + 4, y + 2, 12, fm.height() - 4), sliceColour(i));
        p.drawText(QRect(legend.left() + 20, y, legend.width() - 24, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(pt.label, Qt::ElideRight, legend.width() / 2));
        p.drawText(QRect(legend.left() + 20, y, legend.width() - 24, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QLocale().toString(pt.value, 'g', 12));
        y += fm.height() + 4;
    }
}

// ---------------------------------------------------------------- the dialog

TFGrafik::TFGrafik(tov::db::DataSet *detail, QWidget *parent) : TFSimple(parent), dsGrafik(detail), detail_(detail)
{
    setObjectName(QStringLiteral("FGrafik"));
    setWindowTitle(QStringLiteral("Grafik"));
    auto *lay = new QVBoxLayout(Panel3);
    auto *axes = new QHBoxLayout;
    cbXFields = new QComboBox(Panel3);
    cbXFields->setObjectName(QStringLiteral("cbXFields"));
    cbYFields = new QComboBox(Panel3);
    cbYFields->setObjectName(QStringLiteral("cbYFields"));
    axes->addWidget(new QLabel(QStringLiteral("X Ekseni"), Panel3));
    axes->addWidget(cbXFields, 1);
    axes->addWidget(new QLabel(QStringLiteral("Y Ekseni"), Panel3));
    axes->addWidget(cbYFields, 1);
    lay->addLayout(axes);
    tcDetayOzet = new QTabBar(Panel3);
    tcDetayOzet->setObjectName(QStringLiteral("tcDetayOzet"));
    tcDetayOzet->addTab(QStringLiteral("DETAY"));
    tcDetayOzet->addTab(QStringLiteral("ÖZET"));
    lay->addWidget(tcDetayOzet);
    GChart = new GrafikChart(Panel3);
    lay->addWidget(GChart, 1);
    BtnPost->setText(QStringLiteral("&Grafiği Hazırla"));
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    Report = new QPushButton(QStringLiteral("&Yazdır"), Panel44);
    Report->setObjectName(QStringLiteral("Report"));
    if (Panel44->layout())
        Panel44->layout()->addWidget(Report);
    tov::ui::connectGuarded(cbXFields, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            cbXFieldsChange();
    });
    tov::ui::connectGuarded(cbYFields, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            cbYFieldsChange();
    });
    tov::ui::connectGuarded(tcDetayOzet, &QTabBar::currentChanged, this, [this] { tcDetayOzetChange(); });
    tov::ui::connectGuarded(Report, &QPushButton::clicked, this, [this] { ReportClick(); });
    resize(900, 600);
}

TFGrafik::~TFGrafik() = default;

void TFGrafik::FormShow()
{
    TFSimple::FormShow();
    filling_ = true;
    cbXFields->clear();
    cbYFields->clear();
    if (dsGrafik && dsGrafik->isActive()) {
        cbXFields->addItems(ChartXFields(*dsGrafik));
        cbYFields->addItems(ChartYFields(*dsGrafik));
    }
    cbXFields->setCurrentIndex(cbXFields->count() ? 0 : -1);
    cbYFields->setCurrentIndex(cbYFields->count() ? 0 : -1);
    filling_ = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    if (cbYFields->count() == 0)
        tov::core::ShowInfo(tov::core::Translate(QStringLiteral("Raporda grafiğe konabilecek sayısal bir alan yok")));
    GrafikCiz();
}

void TFGrafik::GrafikCiz()
{
    tov::db::DataSet *ds = dsGrafik;
    const QString x = cbXFields->currentText(), y = cbYFields->currentText();
    tov::db::Field *fx = ds && ds->isActive() ? ds->findField(x) : nullptr;
    tov::db::Field *fy = ds && ds->isActive() ? ds->findField(y) : nullptr;
    if (!fx || !fy) {
        GChart->setPoints(GrafikChart::Kind::None, {});
        return;
    }
    const bool dates = fx->dataType() == FieldType::DateTime || fx->dataType() == FieldType::Date;
    QVector<ChartPoint> points;
    const int rows = ds->recordCount();
    points.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QVariant vx = ds->valueAt(r, fx->index());
        const QVariant vy = ds->valueAt(r, fy->index());
        ChartPoint pt;
        pt.label = vx.toString();
        if (dates) {
            pt.x = vx.toDateTime();
            if (!pt.x.isValid())
                continue;
        }
        pt.value = vy.toDouble();
        points << pt;
    }
    if (dates) {
        std::stable_sort(points.begin(), points.end(), [](const ChartPoint &a, const ChartPoint &b) { return a.x < b.x; });
    } else {
        std::stable_sort(points.begin(), points.end(), [](const ChartPoint &a, const ChartPoint &b) { return a.value < b.value; });
    }
    GChart->setPoints(dates ? GrafikChart::Kind::Bar : GrafikChart::Kind::Pie, std::move(points));
}

void TFGrafik::tcDetayOzetChange()
{
    if (tcDetayOzet->currentIndex() == 1) {
        const QString x = cbXFields->currentText(), y = cbYFields->currentText();
        if (!detail_ || x.isEmpty() || y.isEmpty()) {
            GChart->setPoints(GrafikChart::Kind::None, {});
            return;
        }
        if (!qOzet_) {
            qOzet_ = std::make_unique<tov::core::TDDSet>();
            if (tov::core::FSDM)
                qOzet_->setConnection(&tov::core::FSDM->DB);
        }
        qOzet_->close();
        qOzet_->setCommandText(ChartSummarySql(detail_->commandText(), x, y));
        try {
            qOzet_->open();
        } catch (...) {
            // The detail stays on show, so the tab says so too.
            dsGrafik = detail_;
            const QSignalBlocker quiet(tcDetayOzet);
            tcDetayOzet->setCurrentIndex(0);
            GrafikCiz();
            throw;
        }
        dsGrafik = qOzet_.get();
    } else {
        dsGrafik = detail_;
    }
    GrafikCiz();
}

void TFGrafik::axisChanged()
{
    if (tcDetayOzet->currentIndex() == 1)
        tcDetayOzetChange();
    else
        GrafikCiz();
}

void TFGrafik::PrintChart(QPrinter &printer) const
{
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    QPainter p(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    GChart->paint(p, QRect(QPoint(0, 0), page.size()));
}

void TFGrafik::ReportClick()
{
    if (!tov::core::AskConfirm(QStringLiteral("Grafik Yazdırılacaktır. Emin misiniz ?")))
        return;
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintChart(printer);
}

} // namespace tov::reports
