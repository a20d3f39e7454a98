#pragma once
// TFGrafik ("Grafik"): a chart of a report's result rows. A date-time X column gives bars over
// time, any other X a pie; the "ÖZET" tab sums Y per X in SQL. Drawn with QPainter.
#include "StdForms/Simple.h"

#include <QDateTime>
#include <QVector>
#include <memory>

class QComboBox;
class QPainter;
class QPrinter;
class QTabBar;

namespace tov::db {
class DataSet;
}
namespace tov::core {
class TDDSet;
}

namespace tov::reports {

struct ChartPoint {
    QString label;
    QDateTime x; // bars only
    double value = 0;
};

// The chart area: bars over dates (value marks, "dd MMM" labels, no legend) or a pie (label and
// percentage on each slice, legend with the values on the right).
class GrafikChart : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Bar, Pie };
    explicit GrafikChart(QWidget *parent = nullptr);
    void setPoints(Kind kind, QVector<ChartPoint> points);
    Kind kind() const { return kind_; }
    const QVector<ChartPoint> &points() const { return points_; }
    void paint(QPainter &p, const QRect &area) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintBars(QPainter &p, const QRect &area) const;
    void paintPie(QPainter &p, const QRect &area) const;
    Kind kind_ = Kind::None;
    QVector<ChartPoint> points_;
};

// X candidates: every column that is not a whole or floating number; Y: those that are.
QStringList ChartXFields(tov::db::DataSet &ds);
QStringList ChartYFields(tov::db::DataSet &ds);
// The summary statement: the detail SQL without its closing top-level ORDER BY, grouped by X
// with Y summed. The names are bracketed.
QString ChartSummarySql(const QString &detailSql, const QString &x, const QString &y);

class TFGrafik : public tov::stdforms::TFSimple {
    Q_OBJECT
public:
    // detail: the report's open result rows (its SQL is the summary's source).
    explicit TFGrafik(tov::db::DataSet *detail, QWidget *parent = nullptr);
    ~TFGrafik() override;

    QComboBox *cbXFields = nullptr;
    QComboBox *cbYFields = nullptr;
    QTabBar *tcDetayOzet = nullptr;
    GrafikChart *GChart = nullptr;
    QPushButton *Report = nullptr;

    void FormShow() override;
    void BtnPostClick() { GrafikCiz(); }
    // On the summary tab a new axis regroups the summary; otherwise the chart is redrawn.
    void cbXFieldsChange() { axisChanged(); }
    void cbYFieldsChange() { axisChanged(); }
    void tcDetayOzetChange();
    void ReportClick();
    void GrafikCiz();
    // The chart in landscape with margins of 5 mm.
    void PrintChart(QPrinter &printer) const;

    // The dataset the chart reads now: the detail, or the summary.
    tov::db::DataSet *dsGrafik = nullptr;

private:
    void axisChanged();
    tov::db::DataSet *detail_;
    std::unique_ptr<tov::core::TDDSet> qOzet_;
    bool filling_ = false;
};

} // namespace tov::reports
