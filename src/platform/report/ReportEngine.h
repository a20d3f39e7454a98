#pragma once
// Prepares a layout over its datasets into pages of positioned primitives. A layout whose
// texts use TotalPages# is prepared twice: the first pass only counts the pages.
#include "PreparedReport.h"
#include "ReportData.h"
#include "ReportExpression.h"
#include "ReportModel.h"

#include <QHash>
#include <functional>
#include <memory>

namespace tov::report {

class ReportCancelled : public ReportError {
public:
    ReportCancelled() : ReportError(QStringLiteral("Rapor hazırlama durduruldu.")) {}
};

class ReportEngine {
public:
    explicit ReportEngine(Layout layout = Layout::empty());
    ~ReportEngine();

    Layout &layout() { return layout_; }
    const Layout &layout() const { return layout_; }
    void setLayout(Layout layout) { layout_ = std::move(layout); }

    // Binds a dataset under a name (case-insensitive); the source is not owned. A null source unbinds.
    void bind(const QString &name, ReportDataSource *source);
    ReportDataSource *source(const QString &name) const;
    QStringList boundNames() const;

    // Asked for names that are neither built in nor report variables; true when it knows the name.
    using ValueCallback = std::function<bool(const QString &name, QVariant *value)>;
    void setValueCallback(ValueCallback callback) { valueCallback_ = std::move(callback); }
    // Asked for functions the expression language does not know; the name arrives upper-cased.
    using FunctionCallback = std::function<bool(const QString &upperName, const QVariantList &args, QVariant *result)>;
    void setFunctionCallback(FunctionCallback callback) { functionCallback_ = std::move(callback); }
    // Called after each finished page with its number; returning false cancels (ReportCancelled).
    using ProgressCallback = std::function<bool(int page)>;
    void setProgressCallback(ProgressCallback callback) { progressCallback_ = std::move(callback); }
    // The folder that picture files named without a folder are read from.
    void setBaseFolder(const QString &folder) { baseFolder_ = folder; }

    // Checks every expression, dataset and field of the layout; throws ReportError.
    void check();
    // Throws ReportError (ReportCancelled when cancelled); nothing is kept of a failed run.
    PreparedReport prepare();

private:
    class Run;
    Layout layout_;
    QHash<QString, ReportDataSource *> sources_;
    QStringList names_;
    ValueCallback valueCallback_;
    FunctionCallback functionCallback_;
    ProgressCallback progressCallback_;
    QString baseFolder_;
};

} // namespace tov::report
