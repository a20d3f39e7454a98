/*
 * Turns a report layout and its bound data sources into finished pages. A Run first compiles the
 * layout: texts are parsed into expressions, field names are checked, and the bands of a page are
 * tied into a tree of data units with their headers, footers, groups and details. Executing the
 * Run walks that tree row by row, and printBand decides where a page ends. When a text needs the
 * page total, the same Run executes twice, first without an output to count the pages and then
 * into the report. Aggregates live in accumulators that are fed before a data row prints and
 * cleared once the band showing them has printed. Problems in the layout surface as ReportError,
 * and a refused progress callback stops the work with ReportCancelled.
 */
#include "ReportEngine.h"

#include "TextMetrics.h"
#include "platform/ui/Clock.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace tov::report {

namespace {

// The outcome of evaluating one object for one print of its band: the final text, already wrapped,
// and the size it takes. evaluateBand fills these and emitBand draws from them, matched by index
// with the band's objects.
struct Evaluated {
    QString text;
    bool highlighted = false;
    double w = 0, h = 0;
};

// A layout object made ready for printing. It points into the engine's layout, so the layout must
// not change while a Run is using it.
struct CObject {
    const ReportObject *obj = nullptr;
    QVector<TextPart> parts;
    bool literalOnly = true;
    QString literal;
    Expression highlight;
    TextStyle style, hlStyle;
    // Index into the target report's images; -1 means no picture was loaded, and emitBand then
    // draws nothing.
    int image = -1;
    bool measure = false; // its height or width follows its text
    // indices into the report being made, found once
    qint64 styleIdx = -1, hlStyleIdx = -1;
    // The last left edge, width, height and style emitted for this object. A text that repeats at
    // the same place on row after row reuses its index without a lookup; the vertical position is
    // not part of it because that differs per row.
    TextGeometry lastGeometry{-1, -1, -1, 0};
    quint32 lastGeometryIdx = 0;
};

struct CBand {
    const Band *band = nullptr;
    std::vector<CObject> objects;
    Expression condition;
    std::vector<int> aggSlots; // aggregates inside the band, reset once it is printed
    std::vector<Evaluated> scratch; // reused for every print of the band
};

// One data band with everything that prints around it. Details are run again for each row of this
// unit, which makes the units a tree.
struct Unit {
    CBand *data = nullptr;
    CBand *header = nullptr;
    CBand *footer = nullptr;
    std::vector<CBand *> groupHeaders; // outer first
    std::vector<CBand *> groupFooters; // aligned with groupHeaders (null where none)
    std::vector<Unit *> details;
    ReportDataSource *source = nullptr;
    // Row number within the current run of the unit, counted from 1. A detail starts again from 1
    // under each row of its master.
    int line = 0;
};

struct CPage {
    const Page *page = nullptr;
    CBand *title = nullptr, *pageHeader = nullptr, *columnHeader = nullptr, *pageFooter = nullptr, *summary = nullptr;
    std::vector<Unit *> units;
};

// Running state of one aggregate in one expression. Two texts with the same sum have an
// accumulator each, so clearing one after its band printed leaves the other running.
struct Acc {
    const AggregateRef *ref = nullptr;
    const Expression *owner = nullptr;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    void reset()
    {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
};

constexpr double kPadX = 2, kPadY = 1;

// Appends text as UTF-8. The scan writes nothing, so when it stops at a non-ASCII character the
// whole string can still go through toUtf8 without a part appearing twice; the ASCII path avoids
// that temporary array.
void appendUtf8(QByteArray &out, const QString &s)
{
    const qsizetype n = s.size();
    const QChar *d = s.constData();
    qsizetype i = 0;
    while (i < n && d[i].unicode() < 0x80)
        ++i;
    if (i == n) { // plain ASCII: byte for byte
        const qsizetype at = out.size();
        out.resize(at + n);
        char *p = out.data() + at;
        for (qsizetype k = 0; k < n; ++k)
            p[k] = char(d[k].unicode());
        return;
    }
    out.append(s.toUtf8());
}
// Size of one character cell on a dot matrix page, in the same units as other pages: 80 columns
// give a width of 768 and 66 rows a height of 1056.
constexpr double kDotCellW = 9.6, kDotCellH = 16;


} // namespace

// Compiled layout and the state of one pass.
class ReportEngine::Run : public EvalContext {
public:
    Run(ReportEngine &engine) : e_(engine) {}

    // Pictures and warnings of the compiled layout go to the report given.
    void compileFor(PreparedReport *target)
    {
        // Must be set before compile(), which writes to target_ without testing it.
        target_ = target;
        compile();
    }
    bool usesTotalPages() const { return usesTotalPages_; }
    void execute(PreparedReport *out, int totalPages);
    // Pages begun by the latest execute(), which counts from zero each time.
    int pagesMade() const { return pageNo_; }

    // EvalContext
    QVariant fieldValue(const QString &dataSet, const QString &field) override;
    QVariant nameValue(const QString &name) override;
    QVariant memberValue(const QStringList &chain) override;
    QVariant aggregateValue(const AggregateRef &aggregate) override;
    QVariant callFunction(const QString &upperName, const QVariantList &args) override;

private:
    void compile();
    CBand *compileBand(const Band &b);
    void compileText(CObject &co, const QString &where);
    void buildUnits(CPage &cp, std::vector<CBand *> &bands);
    Unit *makeUnit(std::vector<CBand *> &bands, size_t dataIndex, std::vector<bool> &used);

    void runPage(CPage &cp);
    void runUnit(Unit &u);
    void startPage();
    void finishPage();
    void printBand(CBand *cb, bool dataRow = false);
    void printFixed(CBand *cb, double y);
    double evaluateBand(CBand &cb, double bandWidth, std::vector<Evaluated> &ev);
    void emitBand(CBand &cb, double x, double y, double bandWidth, const std::vector<Evaluated> &ev);
    void flushColumns();
    void updateAggregates(const Band &dataBand);
    void resetSlots(const std::vector<int> &list);
    double bodyLimit() const;
    double bandWidthFor(const Band &b) const;

    ReportEngine &e_;
    // Bands and units are held by pointer so that the raw addresses kept in the unit tree stay
    // valid while these vectors grow.
    std::vector<std::unique_ptr<CBand>> bands_;
    std::vector<std::unique_ptr<Unit>> units_;
    std::vector<CPage> pages_;
    std::vector<Acc> accs_;
    QHash<QString, std::vector<int>> bandSlots_; // data band name (upper) -> aggregates over it
    QHash<QString, Unit *> unitByBand_;
    // Source and column index for a field, found at its first use. The entries stay right only
    // while the bindings of the engine do not change.
    QHash<const void *, std::pair<ReportDataSource *, int>> fieldCache_;
    std::vector<std::unique_ptr<Expression>> heldExpressions_;
    bool usesTotalPages_ = false;

    // pass state
    PreparedReport *target_ = nullptr;
    // Null during the counting pass: pages are laid out and numbered, but nothing is drawn.
    PreparedReport *out_ = nullptr;
    CPage *page_ = nullptr;
    PreparedPage *sheet_ = nullptr;
    // The units now being printed, outermost first. The last one answers Line#, and startPage
    // walks them all to repeat their headers.
    std::vector<Unit *> running_;
    int pageNo_ = 0;
    int totalPages_ = 0;
    double y_ = 0, bodyTop_ = 0, pageHeight_ = 0;
    // True until a band has printed in the body of the page. It prevents a break on an empty page,
    // so a band taller than a page prints there and overflows instead of breaking for ever.
    bool bodyEmpty_ = true;
    // Set while startPage prints the bands at the top of a page. printBand then neither breaks the
    // page nor marks the body as used, which keeps startPage from calling itself.
    bool inPageBand_ = false;
    CBand *breaking_ = nullptr; // the band that is moving to a new page
    int col_ = 0;
    double lineTop_ = 0, lineHeight_ = 0;
    QDate today_;
    QTime time_;
};

// ------------------------------------------------------------------ compiling

void ReportEngine::Run::compileText(CObject &co, const QString &where)
{
    const ReportObject &o = *co.obj;
    try {
        co.parts = parseTextTemplate(o.text);
        if (!o.highlightCondition.trimmed().isEmpty())
            co.highlight = Expression::parse(o.highlightCondition);
    } catch (const ReportError &err) {
        throw ReportError(QStringLiteral("%1: %2").arg(where, err.message()));
    }
    co.literalOnly = true;
    for (const auto &p : co.parts)
        if (!p.expression.isEmpty())
            co.literalOnly = false;
    // A text without expressions is joined once here, so evaluateBand copies it instead of walking
    // the parts for every row.
    if (co.literalOnly)
        for (const auto &p : co.parts)
            co.literal += p.literal;
    // Checks the fields now, so that a wrong name fails before any row is read. Each aggregate
    // gets the next index in accs_ as its slot, and the slot is also listed under the band it runs
    // over, which is how updateAggregates finds it.
    auto check = [&](Expression &ex) {
        for (const auto &f : ex.fields()) {
            ReportDataSource *src = e_.source(f.dataSet);
            if (!src)
                throw ReportError(QStringLiteral("%1: [%2] bilinmeyen veri kümesi '%3'.").arg(where, ex.text(), f.dataSet));
            if (src->fieldIndex(f.field) < 0)
                throw ReportError(QStringLiteral("%1: [%2] '%3' veri kümesinde '%4' alanı yok.").arg(where, ex.text(), f.dataSet, f.field));
        }
        for (const auto &n : ex.names())
            if (n.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
                usesTotalPages_ = true;
        for (auto &a : ex.aggregates()) {
            a.slot = int(accs_.size());
            Acc acc;
            acc.ref = &a;
            acc.owner = &ex;
            accs_.push_back(acc);
            bandSlots_[a.band.toUpper()].push_back(a.slot);
        }
    };
    for (auto &p : co.parts)
        if (!p.expression.isEmpty())
            check(p.expression);
    if (!co.highlight.isEmpty())
        check(co.highlight);

    FontSpec font = o.font;
    QColor fill = o.fill;
    // A named style replaces the whole font of the object but its fill only when the style has
    // one. Frame and alignment still come from the object, and a style name that is not found
    // leaves the object's own settings in force.
    if (!o.style.isEmpty())
        if (const Style *st = e_.layout_.findStyle(o.style)) {
            font = st->font;
            if (st->fill.isValid())
                fill = st->fill;
        }
    co.style.font = font;
    co.style.fill = fill;
    co.style.frame = o.frame;
    co.style.hAlign = o.hAlign;
    co.style.vAlign = o.vAlign;
    // The highlighted look starts as a copy of the normal one, so a highlight that sets only a
    // colour keeps the font, frame and alignment.
    co.hlStyle = co.style;
    if (o.highlightFill.isValid())
        co.hlStyle.fill = o.highlightFill;
    if (o.highlightFontColor.isValid())
        co.hlStyle.font.color = o.highlightFontColor;
    if (o.highlightBold)
        co.hlStyle.font.bold = true;
    // Texts without this flag are skipped in the counting pass. It has to cover every option that
    // lets evaluateBand change a width or height, or the counted pages would differ from the
    // printed ones.
    co.measure = o.stretch || o.autoWidth || o.wordWrap || o.text.contains(QLatin1Char('\n'));
}

CBand *ReportEngine::Run::compileBand(const Band &b)
{
    auto cb = std::make_unique<CBand>();
    cb->band = &b;
    // A data band without a data set is allowed: runUnit prints it a fixed number of times. A name
    // that is not bound is an error.
    if (isDataBand(b.kind) && !b.dataSet.isEmpty() && !e_.source(b.dataSet))
        throw ReportError(QStringLiteral("'%1' bandı bilinmeyen veri kümesine bağlı: '%2'.").arg(b.name, b.dataSet));
    if (b.kind == BandKind::GroupHeader) {
        if (b.condition.trimmed().isEmpty())
            throw ReportError(QStringLiteral("'%1' grup başlığının koşulu yok.").arg(b.name));
        try {
            cb->condition = Expression::parse(b.condition);
        } catch (const ReportError &err) {
            throw ReportError(QStringLiteral("'%1' grup koşulu: %2").arg(b.name, err.message()));
        }
        for (const auto &f : cb->condition.fields()) {
            ReportDataSource *src = e_.source(f.dataSet);
            if (!src || src->fieldIndex(f.field) < 0)
                throw ReportError(QStringLiteral("'%1' grup koşulu: [%2] bilinmeyen veri kümesi ya da alan.").arg(b.name, b.condition));
        }
    }
    // Slots are handed out in sequence, so the ones added from here to the end of the loop are
    // exactly those of this band's objects.
    const size_t firstSlot = accs_.size();
    for (const auto &o : b.objects) {
        CObject co;
        co.obj = &o;
        const QString where = QStringLiteral("'%1' nesnesi").arg(o.name);
        if (o.kind == ObjectKind::Text) {
            compileText(co, where);
        } else if (o.kind == ObjectKind::Picture) {
            QImage img;
            QString file = o.pictureFile;
            if (!file.isEmpty()) {
                if (QFileInfo(file).isRelative() && !e_.baseFolder_.isEmpty())
                    file = e_.baseFolder_ + QLatin1Char('/') + file;
                // A picture that cannot be loaded is a warning and leaves an empty place, while an
                // unknown field or data set stops the report.
                if (!img.load(file))
                    target_->warnings << QStringLiteral("Resim bulunamadı ya da okunamadı: %1").arg(file);
            } else if (!o.pictureData.isEmpty()) {
                if (!img.loadFromData(o.pictureData))
                    target_->warnings << QStringLiteral("'%1' nesnesinin resmi okunamadı.").arg(o.name);
            }
            if (!img.isNull()) {
                co.image = int(target_->images.size());
                target_->images.push_back(img);
            }
        }
        cb->objects.push_back(std::move(co));
    }
    for (size_t s = firstSlot; s < accs_.size(); ++s)
        cb->aggSlots.push_back(int(s));
    bands_.push_back(std::move(cb));
    return bands_.back().get();
}

// Builds the unit of the data band at index di and, by recursion, the units of its details. Each
// band taken is marked in used before going deeper, so no band joins two units and details naming
// each other cannot recurse without end.
Unit *ReportEngine::Run::makeUnit(std::vector<CBand *> &bands, size_t di, std::vector<bool> &used)
{
    auto u = std::make_unique<Unit>();
    Unit *unit = u.get();
    unit->data = bands[di];
    used[di] = true;
    const Band &db = *unit->data->band;
    unit->source = db.dataSet.isEmpty() ? nullptr : e_.source(db.dataSet);
    // Tells whether a band goes with this data band. A data band named in the band itself decides
    // alone; position counts only when none is named.
    auto belongs = [&](const Band &b, bool before) {
        if (!b.dataBand.isEmpty())
            return b.dataBand.compare(db.name, Qt::CaseInsensitive) == 0;
        // the nearest data band after a header, before a footer
        if (before) {
            for (size_t k = 0; k < bands.size(); ++k)
                if (&b == bands[k]->band)
                    for (size_t j = k + 1; j < bands.size(); ++j)
                        if (isDataBand(bands[j]->band->kind))
                            return j == di;
        } else {
            // Walking up, each footer met on the way closes the data band above it, so a
            // master's footer below its detail's footer still finds the master.
            for (size_t k = 0; k < bands.size(); ++k)
                if (&b == bands[k]->band) {
                    // Example: master, detail, footer A, footer B. From A the first data band
                    // upward is the detail, with nothing pending, so A belongs to it. From B,
                    // footer A makes pending 1, the detail uses that up, and the master is reached
                    // with 0, so B belongs to the master.
                    int pending = 0;
                    for (size_t j = k; j-- > 0;) {
                        const Band &above = *bands[j]->band;
                        if (above.kind == BandKind::Footer && above.dataBand.isEmpty())
                            ++pending;
                        else if (isDataBand(above.kind) && pending-- == 0)
                            return j == di;
                    }
                }
        }
        return false;
    };
    std::vector<CBand *> footers;
    for (size_t k = 0; k < bands.size(); ++k) {
        if (used[k])
            continue;
        const Band &b = *bands[k]->band;
        if (b.kind == BandKind::Header && belongs(b, true)) {
            unit->header = bands[k];
            used[k] = true;
        } else if (b.kind == BandKind::Footer && belongs(b, false)) {
            unit->footer = bands[k];
            used[k] = true;
        } else if (b.kind == BandKind::GroupHeader && belongs(b, true)) {
            unit->groupHeaders.push_back(bands[k]);
            used[k] = true;
        } else if (b.kind == BandKind::GroupFooter && belongs(b, false)) {
            footers.push_back(bands[k]);
            used[k] = true;
        }
    }
    // Footers pair with headers from the inside out: the footer nearest the data band closes the innermost group.
    unit->groupFooters.assign(unit->groupHeaders.size(), nullptr);
    // With headers G1, G2 and footers F1, F2 in layout order, F1 goes to G2 and F2 to G1. A single
    // footer closes G2 and leaves G1 with null, which printBand ignores. Footers beyond the number
    // of headers are not printed.
    for (size_t f = 0; f < footers.size() && f < unit->groupHeaders.size(); ++f)
        unit->groupFooters[unit->groupHeaders.size() - 1 - f] = footers[f];
    // Registered under the upper-case name, which aggregates and members such as RecordCount use
    // to find the unit.
    unitByBand_.insert(db.name.toUpper(), unit);
    units_.push_back(std::move(u));
    // Details: DetailData bands naming this band, or without a name below this master band
    // (before the next master band).
    for (size_t k = di + 1; k < bands.size(); ++k) {
        const Band &b = *bands[k]->band;
        if (b.kind == BandKind::MasterData && b.dataBand.isEmpty() && db.kind == BandKind::MasterData)
            break;
        if (used[k] || b.kind != BandKind::DetailData)
            continue;
        // A detail that names no band joins a master only. A detail below another detail has to
        // name it, otherwise it goes to the master above.
        const bool mine = b.dataBand.isEmpty() ? db.kind == BandKind::MasterData
                                               : b.dataBand.compare(db.name, Qt::CaseInsensitive) == 0;
        if (mine)
            unit->details.push_back(makeUnit(bands, k, used));
    }
    // Second look over all the bands, for details that name this band but stand above it or beyond
    // the next master, where the first loop does not reach.
    for (size_t k = 0; k < bands.size(); ++k) {
        const Band &b = *bands[k]->band;
        if (!used[k] && b.kind == BandKind::DetailData && b.dataBand.compare(db.name, Qt::CaseInsensitive) == 0)
            unit->details.push_back(makeUnit(bands, k, used));
    }
    return unit;
}

void ReportEngine::Run::buildUnits(CPage &cp, std::vector<CBand *> &bands)
{
    std::vector<bool> used(bands.size(), false);
    for (size_t k = 0; k < bands.size(); ++k) {
        const Band &b = *bands[k]->band;
        // These kinds have one place per page. If the layout holds two of the same kind, the later
        // one takes the place and the earlier is not printed.
        switch (b.kind) {
        case BandKind::ReportTitle: cp.title = bands[k]; used[k] = true; break;
        case BandKind::PageHeader: cp.pageHeader = bands[k]; used[k] = true; break;
        case BandKind::ColumnHeader: cp.columnHeader = bands[k]; used[k] = true; break;
        case BandKind::PageFooter: cp.pageFooter = bands[k]; used[k] = true; break;
        case BandKind::ReportSummary: cp.summary = bands[k]; used[k] = true; break;
        default: break;
        }
    }
    // Masters go first so that they can claim their details; only the details left over become
    // units of their own.
    for (size_t k = 0; k < bands.size(); ++k)
        if (!used[k] && bands[k]->band->kind == BandKind::MasterData)
            cp.units.push_back(makeUnit(bands, k, used));
    for (size_t k = 0; k < bands.size(); ++k)
        if (!used[k] && bands[k]->band->kind == BandKind::DetailData)
            cp.units.push_back(makeUnit(bands, k, used)); // a detail without master runs on its own
}

void ReportEngine::Run::compile()
{
    for (const auto &page : e_.layout_.pages) {
        CPage cp;
        cp.page = &page;
        std::vector<CBand *> bands;
        for (const auto &b : page.bands)
            bands.push_back(compileBand(b));
        buildUnits(cp, bands);
        pages_.push_back(cp);
    }
    // Checked after all pages are compiled, because an aggregate may name a data band that comes
    // later in the layout or on another page.
    for (const Acc &a : accs_)
        if (!unitByBand_.contains(a.ref->band.toUpper()))
            throw ReportError(QStringLiteral("Toplam ifadesi '%1' adında bir veri bandı arıyor; raporda yok.").arg(a.ref->band));
}

// ------------------------------------------------------------------ evaluation

QVariant ReportEngine::Run::fieldValue(const QString &dataSet, const QString &field)
{
    // Keyed by the address of the expression's own field name, which lives as long as the run.
    auto it = fieldCache_.constFind(&field);
    if (it == fieldCache_.constEnd()) {
        ReportDataSource *src = e_.source(dataSet);
        if (!src)
            throw ReportError(QStringLiteral("Bilinmeyen veri kümesi: %1").arg(dataSet));
        const int index = src->fieldIndex(field);
        if (index < 0)
            throw ReportError(QStringLiteral("'%1' veri kümesinde '%2' alanı yok.").arg(dataSet, field));
        it = fieldCache_.insert(&field, {src, index});
    }
    // Reads from the row the source stands on now. Only the column is cached, never the value.
    return it->first->value(it->second);
}

// Resolves a plain name in a fixed order: built-in names, layout variables, the value callback,
// then the function callback. A layout variable called Date is therefore hidden by the built-in
// one.
QVariant ReportEngine::Run::nameValue(const QString &name)
{
    const QString n = name.toUpper();
    // Outside any data band, such as in the summary after the units have run, no unit is running
    // and the line number is 0.
    if (n == u"LINE#" || n == u"LINE")
        return qlonglong(running_.empty() ? 0 : running_.back()->line);
    if (n == u"PAGE#" || n == u"PAGE")
        return qlonglong(pageNo_);
    if (n == u"TOTALPAGES#" || n == u"TOTALPAGES")
        return qlonglong(totalPages_);
    if (n == u"DATE")
        return today_;
    if (n == u"TIME")
        return time_;
    for (const auto &v : e_.layout_.variables())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.value;
    QVariant value;
    if (e_.valueCallback_ && e_.valueCallback_(name, &value))
        return value;
    // a function without arguments may be written without parentheses
    if (e_.functionCallback_ && e_.functionCallback_(n, {}, &value))
        return value;
    throw ReportError(QStringLiteral("Bilinmeyen ad: %1").arg(name));
}

QVariant ReportEngine::Run::memberValue(const QStringList &chain)
{
    const QString last = chain.back();
    ReportDataSource *src = e_.source(chain.front());
    // The first part may be a data set or a data band; the data set wins when both have the name.
    // A band without a source ends in the error below.
    if (!src)
        if (Unit *u = unitByBand_.value(chain.front().toUpper()))
            src = u->source;
    if (src) {
        if (last.compare(QLatin1String("RecordCount"), Qt::CaseInsensitive) == 0)
            return qlonglong(src->recordCount());
        if (last.compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0)
            return qlonglong(src->recNo());
    }
    throw ReportError(QStringLiteral("Bilinmeyen ad: %1").arg(chain.join(QLatin1Char('.'))));
}

QVariant ReportEngine::Run::aggregateValue(const AggregateRef &aggregate)
{
    const Acc &a = accs_[size_t(aggregate.slot)];
    switch (aggregate.kind) {
    case AggregateKind::Sum: return a.sum;
    case AggregateKind::Count: return a.count;
    // Without any counted value the average is 0 instead of a division by zero. Min and Max stay
    // null in that case.
    case AggregateKind::Avg: return a.count ? a.sum / double(a.count) : 0.0;
    case AggregateKind::Min: return a.min;
    case AggregateKind::Max: return a.max;
    }
    return {};
}

QVariant ReportEngine::Run::callFunction(const QString &upperName, const QVariantList &args)
{
    QVariant result;
    if (e_.functionCallback_ && e_.functionCallback_(upperName, args, &result))
        return result;
    throw ReportError(QStringLiteral("Bilinmeyen işlev: %1").arg(upperName));
}

// Adds the current row to each aggregate over this band. It must run once per row, with the source
// standing on that row, since the argument is evaluated there.
void ReportEngine::Run::updateAggregates(const Band &dataBand)
{
    auto it = bandSlots_.constFind(dataBand.name.toUpper());
    if (it == bandSlots_.constEnd())
        return;
    for (int s : *it) {
        Acc &a = accs_[size_t(s)];
        // Count takes every row and does not look at its argument. The other kinds skip null
        // values, so for 10, null, 20 the average is 15, not 10.
        if (a.ref->kind == AggregateKind::Count) {
            ++a.count;
            continue;
        }
        const QVariant v = a.owner->evaluateArgument(*a.ref, *this);
        if (v.isNull() || !v.isValid())
            continue;
        ++a.count;
        a.sum += valueToDouble(v);
        if (!a.min.isValid() || compareValues(v, a.min) < 0)
            a.min = v;
        if (!a.max.isValid() || compareValues(a.max, v) < 0)
            a.max = v;
    }
}

void ReportEngine::Run::resetSlots(const std::vector<int> &list)
{
    for (int s : list)
        accs_[size_t(s)].reset();
}

// ------------------------------------------------------------------ pages and bands

double ReportEngine::Run::bandWidthFor(const Band &b) const
{
    const Page &p = *page_->page;
    const double width = p.dotMatrix ? p.dotMatrixColumns * kDotCellW : p.printableWidthPx();
    if (isDataBand(b.kind) && b.columns > 1)
        return b.columnWidth > 0 ? b.columnWidth : (width - b.columnGap * (b.columns - 1)) / b.columns;
    return width;
}

// The lowest point a body band may reach, which is also the top of the page footer as finishPage
// prints it. The footer counts with its designed height, not a stretched one. Dot matrix pages
// have no margins here.
double ReportEngine::Run::bodyLimit() const
{
    const Page &p = *page_->page;
    const double bottom = p.dotMatrix ? pageHeight_ : pageHeight_ - mmToPx(p.bottomMm);
    const double footer = page_->pageFooter && page_->pageFooter->band->visible ? page_->pageFooter->band->height : 0;
    return bottom - footer;
}

// Works out texts and sizes for one print and returns the height the band needs. It draws nothing,
// so printBand can call it, find that the band does not fit, and call it again on the next page.
double ReportEngine::Run::evaluateBand(CBand &cb, double bandWidth, std::vector<Evaluated> &ev)
{
    const Band &b = *cb.band;
    ev.resize(cb.objects.size());
    double height = b.height;
    const bool emitting = out_ != nullptr;
    for (size_t i = 0; i < cb.objects.size(); ++i) {
        CObject &co = cb.objects[i];
        const ReportObject &o = *co.obj;
        Evaluated &e = ev[i];
        e.w = o.bandAlign == BandAlign::Width ? bandWidth : o.width;
        e.h = o.height;
        e.highlighted = false;
        if (!o.visible || o.kind != ObjectKind::Text)
            continue;
        // The counting pass evaluates only texts that can affect the size. The others keep old
        // content in the reused entry, which does no harm as emitBand returns early without an
        // output.
        const bool need = emitting || co.measure;
        if (!need)
            continue;
        if (co.literalOnly) {
            e.text = co.literal;
        } else {
            e.text.clear();
            for (const auto &p : co.parts) {
                if (p.expression.isEmpty()) {
                    e.text += p.literal;
                    continue;
                }
                const QVariant v = p.expression.evaluate(*this);
                e.text += o.formatKind == FormatKind::None || o.formatKind == FormatKind::Text
                    ? valueToText(v)
                    : formatValue(o.formatKind, o.format, v, o.decimalSeparator, o.thousandSeparator);
            }
        }
        if (emitting && !co.highlight.isEmpty())
            e.highlighted = valueToBool(co.highlight.evaluate(*this));
        if (co.measure && !e.text.isEmpty()) {
            const TextStyle &st = e.highlighted ? co.hlStyle : co.style;
            const QFontMetricsF &fm = metricsFor(st.font);
            // Automatic width wins over word wrap: the box grows to the text and no lines are
            // broken.
            if (o.autoWidth)
                e.w = textWidth(fm, e.text) + 2 * kPadX;
            if (o.wordWrap && !o.autoWidth)
                e.text = wrapText(fm, e.text, e.w - 2 * kPadX);
            // Wrapping comes first because the height follows from the line breaks. Three lines of
            // 15 need 3 * 15 + 2 = 47; an object designed taller than that keeps its height.
            if (o.stretch) {
                const double needed = (e.text.count(QLatin1Char('\n')) + 1) * fm.lineSpacing() + 2 * kPadY;
                e.h = qMax(e.h, needed);
            }
        }
        // The band grows only when it may stretch itself: at height 20, an object at top 4 needing
        // 47 makes it 51. Otherwise the object can reach past the band's end.
        if (b.stretch)
            height = qMax(height, o.top + e.h);
    }
    return height;
}

void ReportEngine::Run::emitBand(CBand &cb, double x0, double y0, double bandWidth, const std::vector<Evaluated> &ev)
{
    if (!out_)
        return;
    for (size_t i = 0; i < cb.objects.size(); ++i) {
        CObject &co = cb.objects[i];
        const ReportObject &o = *co.obj;
        const Evaluated &e = ev[i];
        if (!o.visible)
            continue;
        // Right and centre use the measured width, so text with automatic width stays aligned: 100
        // wide in a band of 700 is centred at 300.
        double x = o.left;
        if (o.bandAlign == BandAlign::Center)
            x = (bandWidth - e.w) / 2;
        else if (o.bandAlign == BandAlign::Width)
            x = 0;
        else if (o.bandAlign == BandAlign::Right)
            x = bandWidth - e.w;
        x += x0;
        const double y = y0 + o.top;
        if (o.kind == ObjectKind::Line) {
            sheet_->lines.push_back({float(x), float(y), float(x + o.width), float(y + o.height), float(o.lineWidth), o.lineColor.rgba()});
            continue;
        }
        if (o.kind == ObjectKind::Picture) {
            if (co.image >= 0) {
                const QImage &img = out_->images[size_t(co.image)];
                const QRectF r = o.autoSize ? QRectF(x, y, img.width(), img.height()) : QRectF(x, y, o.width, o.height);
                sheet_->pictures.push_back({r, co.image, o.keepAspect});
            }
            continue;
        }
        const TextStyle &st = e.highlighted ? co.hlStyle : co.style;
        // An empty text is still stored when it has a fill or a frame, as the box itself is
        // visible.
        if (e.text.isEmpty() && !st.fill.isValid() && !st.frame.any())
            continue;
        qint64 &styleIdx = e.highlighted ? co.hlStyleIdx : co.styleIdx;
        if (styleIdx < 0)
            styleIdx = out_->styleIndex(st);
        const TextGeometry g{float(x), float(e.w), float(e.h), quint32(styleIdx)};
        if (!(g == co.lastGeometry)) {
            co.lastGeometry = g;
            co.lastGeometryIdx = out_->geometryIndex(g);
        }
        // The text entry records where its bytes begin, so it has to be added before the bytes
        // are.
        sheet_->texts.push_back({co.lastGeometryIdx, float(y), quint32(sheet_->chars.size())});
        appendUtf8(sheet_->chars, e.text);
    }
}

// Prints a band at a given height without moving y_ or testing for a page break. finishPage needs
// this, as the footer lies below the limit of the body.
void ReportEngine::Run::printFixed(CBand *cb, double y)
{
    if (!cb || !cb->band->visible)
        return;
    std::vector<Evaluated> &ev = cb->scratch;
    const double w = bandWidthFor(*cb->band);
    evaluateBand(*cb, w, ev);
    const Page &p = *page_->page;
    emitBand(*cb, p.dotMatrix ? 0 : mmToPx(p.leftMm), y, w, ev);
    resetSlots(cb->aggSlots);
}

void ReportEngine::Run::startPage()
{
    // Page numbers run on across the pages of the layout. The title and the special first height
    // therefore apply to the first sheet of the whole report only.
    ++pageNo_;
    const Page &p = *page_->page;
    pageHeight_ = p.dotMatrix ? p.dotMatrixRows * kDotCellH
                              : (pageNo_ == 1 && p.firstPageHeightPx > 0 ? p.firstPageHeightPx : p.heightPx());
    if (out_) {
        out_->pages.emplace_back();
        // Taken anew for each page, since adding a page may move the earlier ones in memory.
        sheet_ = &out_->pages.back();
        sheet_->widthPx = p.dotMatrix ? p.dotMatrixColumns * kDotCellW : p.widthPx();
        sheet_->heightPx = pageHeight_;
        sheet_->dotMatrix = p.dotMatrix;
        sheet_->columns = p.dotMatrixColumns;
        sheet_->rows = p.dotMatrixRows;
    }
    y_ = p.dotMatrix ? 0 : mmToPx(p.topMm);
    col_ = 0;
    lineHeight_ = 0;
    inPageBand_ = true;
    bodyEmpty_ = true;
    if (pageNo_ == 1 && page_->title) {
        printBand(page_->title);
        bodyEmpty_ = true;
    }
    if (page_->pageHeader)
        printBand(page_->pageHeader);
    if (page_->columnHeader)
        printBand(page_->columnHeader);
    // headers of the data being printed, when they repeat on a new page
    // (not the band whose height broke the page: it follows at once)
    for (Unit *u : running_) {
        if (u->header && u->header->band->reprintOnNewPage && u->header != breaking_)
            printBand(u->header);
        for (CBand *g : u->groupHeaders)
            if (g->band->reprintOnNewPage && g != breaking_)
                printBand(g);
    }
    inPageBand_ = false;
    bodyTop_ = y_;
    bodyEmpty_ = true;
}

// Closes the page in both passes. The progress callback is called in the counting pass too, so its
// page numbers start again when the real pass follows.
void ReportEngine::Run::finishPage()
{
    flushColumns();
    if (page_->pageFooter && page_->pageFooter->band->visible)
        printFixed(page_->pageFooter, bodyLimit());
    if (sheet_) {
        sheet_->texts.shrink_to_fit();
        sheet_->chars.squeeze();
        sheet_->lines.shrink_to_fit();
    }
    if (e_.progressCallback_ && !e_.progressCallback_(pageNo_))
        throw ReportCancelled();
}

// Ends an open row of columns and moves below its tallest cell: a row starting at 100 with cells
// of 20, 35 and 25 ends at 135. With no open row it does nothing, so it can be called freely.
void ReportEngine::Run::flushColumns()
{
    if (col_ > 0) {
        y_ = lineTop_ + lineHeight_;
        col_ = 0;
        lineHeight_ = 0;
    }
}

void ReportEngine::Run::printBand(CBand *cb, bool dataRow)
{
    if (!cb || !cb->band->visible)
        return;
    const Band &b = *cb->band;
    const bool columns = dataRow && b.columns > 1;
    // A band across the full width must start below an open row of columns, or it would print over
    // it.
    if (!columns)
        flushColumns();
    const double w = bandWidthFor(b);
    std::vector<Evaluated> &ev = cb->scratch;
    // Breaks the page on behalf of this band. breaking_ tells startPage not to repeat the band as
    // a header, because it prints at the top of the new page anyway.
    auto breakPage = [&] {
        CBand *outer = breaking_;
        breaking_ = cb;
        finishPage();
        startPage();
        breaking_ = outer;
    };
    if (!inPageBand_ && b.startNewPage && !bodyEmpty_ && (!columns || col_ == 0))
        breakPage();
    double h = evaluateBand(*cb, w, ev);
    // In columns the fit is tested at the first cell only, so a row of cells is not split over two
    // pages.
    if (!inPageBand_ && (!columns || col_ == 0) && y_ + h > bodyLimit() && !bodyEmpty_) {
        breakPage();
        // Evaluated again since the page number has changed, and with it perhaps the text and the
        // height.
        h = evaluateBand(*cb, w, ev);
    }
    const Page &p = *page_->page;
    const double left = p.dotMatrix ? 0 : mmToPx(p.leftMm);
    if (columns) {
        if (col_ == 0) {
            lineTop_ = y_;
            lineHeight_ = 0;
        }
        // Cells share the top of the row. With a width of 232 and a gap of 12 they start 0, 244
        // and 488 from the left edge.
        emitBand(*cb, left + col_ * (w + b.columnGap), lineTop_, w, ev);
        lineHeight_ = qMax(lineHeight_, h);
        if (++col_ >= b.columns)
            flushColumns();
    } else {
        emitBand(*cb, left, y_, w, ev);
        y_ += h;
    }
    if (!inPageBand_)
        bodyEmpty_ = false;
    // Cleared after printing, so a sum in a group footer starts from zero for the next group.
    resetSlots(cb->aggSlots);
}

// Runs one data band over its rows, with groups and details. The source is rewound first, so a
// detail goes through its rows again for each master row. A source without rows prints nothing,
// not even the header or footer.
void ReportEngine::Run::runUnit(Unit &u)
{
    ReportDataSource *src = u.source;
    const Band &db = *u.data->band;
    int fixedRows = src ? 0 : qMax(0, db.rowCount);
    if (src) {
        src->first();
        if (src->eof())
            return;
    } else if (fixedRows == 0) {
        fixedRows = 1; // a data band without data prints once, as a plain band
    }
    u.line = 0;
    // Pushed before the header prints, so that Line# and repeated headers refer to this unit from
    // the first band on.
    running_.push_back(&u);
    printBand(u.header);
    const size_t groups = u.groupHeaders.size();
    QStringList last, now;
    for (size_t g = 0; g < groups; ++g) {
        last << QString();
        now << QString();
    }
    bool firstRow = true;
    int row = 0;
    auto atEnd = [&] { return src ? src->eof() : row >= fixedRows; };
    while (!atEnd()) {
        // Becomes the outermost group whose value differs; groups itself means no change. All
        // groups inside it close and reopen too: from X, 1 to Y, 1 both groups restart although
        // the inner value is the same.
        size_t changed = groups;
        for (size_t g = 0; g < groups; ++g) {
            now[qsizetype(g)] = valueToText(u.groupHeaders[g]->condition.evaluate(*this));
            if (changed == groups && (firstRow || now[qsizetype(g)] != last[qsizetype(g)]))
                changed = g;
        }
        if (!firstRow && changed < groups) {
            if (src)
                src->prior(); // the footers show the group's last row
            // Inner groups close before outer ones. This happens before the new row is added
            // below, so the sums in the footers cover the closing group only.
            for (size_t g = groups; g-- > changed;)
                printBand(u.groupFooters[g]);
            if (src)
                src->next();
        }
        for (size_t g = changed; g < groups; ++g) {
            last[qsizetype(g)] = now[qsizetype(g)];
            printBand(u.groupHeaders[g]);
        }
        ++u.line;
        // Added before the row prints, so an aggregate inside the data band itself already
        // includes this row.
        updateAggregates(db);
        printBand(u.data, true);
        for (Unit *d : u.details)
            runUnit(*d);
        if (src)
            src->next();
        ++row;
        firstRow = false;
    }
    flushColumns();
    // Past the end there is no current row; stepping back lets the last group footers and the
    // footer show fields of the last row.
    if (src)
        src->prior();
    for (size_t g = groups; g-- > 0;)
        printBand(u.groupFooters[g]);
    printBand(u.footer);
    running_.pop_back();
}

void ReportEngine::Run::runPage(CPage &cp)
{
    page_ = &cp;
    startPage();
    for (Unit *u : cp.units)
        runUnit(*u);
    if (cp.summary)
        printBand(cp.summary);
    finishPage();
}

// Runs one pass over all the pages. State left by an earlier pass is cleared, so the real pass
// starts with the same counters as the counting pass.
void ReportEngine::Run::execute(PreparedReport *out, int totalPages)
{
    out_ = out;
    sheet_ = nullptr;
    totalPages_ = totalPages;
    pageNo_ = 0;
    running_.clear();
    for (Acc &a : accs_)
        a.reset();
    for (auto &b : bands_)
        for (auto &o : b->objects) {
            // Style and geometry indices belong to the report being filled and mean nothing in
            // another one.
            o.styleIdx = o.hlStyleIdx = -1;
            o.lastGeometry = TextGeometry{-1, -1, -1, 0};
        }
    // Read once per pass, so every page shows the same date and time.
    const QDateTime now = tov::ui::now();
    today_ = now.date();
    time_ = now.time();
    for (CPage &cp : pages_)
        runPage(cp);
}

// ------------------------------------------------------------------ the engine

ReportEngine::ReportEngine(Layout layout) : layout_(std::move(layout)) {}
ReportEngine::~ReportEngine() = default;

// Binds a source under a name regardless of case; null removes the binding. Only the pointer is
// kept, so the source has to outlive its use here. Binding a name again swaps the source but keeps
// its place and spelling in boundNames().
void ReportEngine::bind(const QString &name, ReportDataSource *source)
{
    const QString key = name.toUpper();
    if (!source) {
        sources_.remove(key);
        names_.removeIf([&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        return;
    }
    if (!sources_.contains(key))
        names_ << name;
    sources_.insert(key, source);
}

// Returns null for a name that is not bound; callers test for it.
ReportDataSource *ReportEngine::source(const QString &name) const { return sources_.value(name.toUpper()); }
QStringList ReportEngine::boundNames() const { return names_; }

// Compiles without reading rows. The first error is thrown as ReportError; pictures and warnings
// go to a scratch report and are dropped with it.
void ReportEngine::check()
{
    PreparedReport scratch;
    Run run(*this);
    run.compileFor(&scratch);
}

PreparedReport ReportEngine::prepare()
{
    if (layout_.pages.empty())
        throw ReportError(QStringLiteral("Raporda sayfa yok."));
    PreparedReport report;
    report.name = layout_.name;
    Run run(*this);
    run.compileFor(&report);
    int total = 0;
    if (run.usesTotalPages()) {
        // The counting pass sees 0 as the total, and its page count becomes the total for the real
        // pass. Both use one compiled Run, so the picture indices made for this report stay valid.
        run.execute(nullptr, 0);
        total = run.pagesMade();
    }
    run.execute(&report, total);
    return report;
}

} // namespace tov::report
