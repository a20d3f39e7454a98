/*
 * Builds and edits a report layout in memory: pages own bands by value, bands own objects, and
 * lookups walk that tree in order and return the first name that matches without regard to case.
 * The pointers and references handed out point straight into the vectors, so adding or removing a
 * page, band or object can leave them dangling. Edits that need an existing band or page find it
 * first and throw ReportError before changing anything, while plain lookups answer null, false or
 * an empty string. New object names are checked against the whole layout before the object is
 * added.
 */
#include "ReportModel.h"

#include <QSet>
#include <utility>

namespace tov::report {

namespace {
struct KindName {
    BandKind kind;
    const char *name;
};
// Both directions of the name conversion read this table, so a new BandKind needs a row here;
// without one its name comes out empty and cannot be read back.
const KindName kKindNames[] = {
    {BandKind::ReportTitle, "ReportTitle"},   {BandKind::PageHeader, "PageHeader"},
    {BandKind::ColumnHeader, "ColumnHeader"}, {BandKind::Header, "Header"},
    {BandKind::GroupHeader, "GroupHeader"},   {BandKind::MasterData, "MasterData"},
    {BandKind::DetailData, "DetailData"},     {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::Footer, "Footer"},             {BandKind::ReportSummary, "ReportSummary"},
    {BandKind::PageFooter, "PageFooter"},
};
} // namespace

QString bandKindName(BandKind kind)
{
    for (const auto &k : kKindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

// Ignores case, and writes to kind only on a match, so after false the caller's value is
// unchanged.
bool bandKindFromName(const QString &name, BandKind *kind)
{
    for (const auto &k : kKindNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            *kind = k.kind;
            return true;
        }
    return false;
}

const QVector<PaperSize> &paperSizes()
{
    static const QVector<PaperSize> sizes = {
        {9, 210, 297},     {8, 297, 420},      {11, 148, 210},  {1, 215.9, 279.4}, {5, 215.9, 355.6},
        {13, 182, 257},    {20, 104.8, 241.3}, {27, 110, 220},  {28, 162, 229},    {30, 229, 324},
        {31, 114, 162},    {34, 250, 353},     {19, 98.4, 225.4},
    };
    return sizes;
}

// The result points into the static table, so it stays valid for the rest of the run and must not
// be deleted.
const PaperSize *findPaper(int code)
{
    for (const auto &p : paperSizes())
        if (p.code == code)
            return &p;
    return nullptr;
}

void Page::setPaper(int code, double widthMm, double heightMm)
{
    // A listed code takes its measures from the table and ignores the arguments: setPaper(9, 100,
    // 100) still gives 210 × 297.
    if (const PaperSize *p = findPaper(code)) {
        paper = code;
        paperWidthMm = p->widthMm;
        paperHeightMm = p->heightMm;
        return;
    }
    // The default measures are 0, so an unlisted code passed alone ends here, with the page still
    // unchanged.
    if (widthMm <= 0 || heightMm <= 0)
        throw ReportError(QStringLiteral("Kağıt boyutu geçersiz: %1 × %2 mm").arg(widthMm).arg(heightMm));
    // The unlisted code itself is not kept; the page records kCustomPaper and the given measures.
    paper = kCustomPaper;
    paperWidthMm = widthMm;
    paperHeightMm = heightMm;
}

ReportObject textObject(const QString &name, double left, double top, double width, double height, const QString &text)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    o.text = text;
    o.font.size = 8;
    o.wordWrap = false;
    return o;
}

Band makeBand(BandKind kind, const QString &name, double height, std::vector<ReportObject> objects)
{
    Band b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

ReportObject *Band::findObject(const QString &objectName)
{
    for (auto &o : objects)
        if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

Band *Page::findBand(const QString &bandName)
{
    for (auto &b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

Layout Layout::empty()
{
    Layout l;
    Page p;
    p.name = QStringLiteral("Page1");
    l.pages.push_back(p);
    return l;
}

ReportObject *Layout::findObject(const QString &objectName)
{
    for (auto &p : pages)
        for (auto &b : p.bands)
            if (ReportObject *o = b.findObject(objectName))
                return o;
    return nullptr;
}

Band *Layout::findBand(const QString &bandName)
{
    for (auto &p : pages)
        if (Band *b = p.findBand(bandName))
            return b;
    return nullptr;
}

Band *Layout::bandOf(const QString &objectName)
{
    for (auto &p : pages)
        for (auto &b : p.bands)
            if (b.findObject(objectName))
                return &b;
    return nullptr;
}

bool Layout::removeBand(const QString &bandName)
{
    for (auto &p : pages)
        for (auto it = p.bands.begin(); it != p.bands.end(); ++it)
            if (it->name.compare(bandName, Qt::CaseInsensitive) == 0) {
                // erase invalidates the loop's iterators, so the function returns at once; a
                // second band of the same name would stay.
                p.bands.erase(it);
                return true;
            }
    return false;
}

// Returns base unchanged when it is free, otherwise its stem with the lowest free number. The set
// must hold upper-cased names. With MEMO1 and MEMO2 used, "Memo1" gives "Memo3"; with only MEMO7
// used, "Memo7" gives "Memo1".
static QString uniqueName(const QString &base, const QSet<QString> &used)
{
    QString stem = base;
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    // A base made only of digits keeps them as its stem, so a used "12" becomes "121". An empty
    // base yields plain numbers, starting at "1".
    if (stem.isEmpty())
        stem = base;
    if (!used.contains(base.toUpper()) && !base.isEmpty())
        return base;
    for (int n = 1;; ++n) {
        QString candidate = stem + QString::number(n);
        if (!used.contains(candidate.toUpper()))
            return candidate;
    }
}

QString Layout::uniqueObjectName(const QString &base) const
{
    QSet<QString> used;
    for (const auto &p : pages)
        for (const auto &b : p.bands) {
            // Bands and objects share one set of names, so a new object cannot take a band's name
            // either.
            used.insert(b.name.toUpper());
            for (const auto &o : b.objects)
                used.insert(o.name.toUpper());
        }
    return uniqueName(base, used);
}

QString Layout::uniqueBandName(const QString &base) const { return uniqueObjectName(base); }

ReportObject &Layout::addText(const QString &bandName, const ReportObject &object)
{
    Band *band = findBand(bandName);
    if (!band)
        throw ReportError(QStringLiteral("Raporda '%1' bandı yok.").arg(bandName));
    // Works on a copy, so the caller's object keeps its own name and kind. The returned reference
    // holds only until the band's object list changes.
    ReportObject o = object;
    o.kind = ObjectKind::Text;
    o.name = uniqueObjectName(o.name.isEmpty() ? QStringLiteral("Memo1") : o.name);
    band->objects.push_back(std::move(o));
    return band->objects.back();
}

void Layout::setGroupCondition(const QString &bandName, const QString &condition)
{
    Band *band = findBand(bandName);
    // A band of another kind gets the same error as a missing one.
    if (!band || band->kind != BandKind::GroupHeader)
        throw ReportError(QStringLiteral("Raporda '%1' grup başlığı yok.").arg(bandName));
    band->condition = condition;
}

void Layout::setLandscape(int pageIndex, bool landscape)
{
    // pageIndex counts from 0 but the message counts from 1, so index 2 is reported as page 3.
    if (pageIndex < 0 || pageIndex >= int(pages.size()))
        throw ReportError(QStringLiteral("Raporda %1. sayfa yok.").arg(pageIndex + 1));
    // Only the flag changes; the paper measures stay portrait because widthPx() and heightPx()
    // swap them when read.
    pages[size_t(pageIndex)].landscape = landscape;
}

void Layout::setFirstPageHeight(double px)
{
    if (pages.empty())
        throw ReportError(QStringLiteral("Raporda sayfa yok."));
    pages.front().firstPageHeightPx = px;
}

const Style *Layout::findStyle(const QString &styleName) const
{
    for (const auto &s : styles)
        if (s.name.compare(styleName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QStringList Layout::variableNames() const
{
    QStringList names;
    for (const auto &v : variables_)
        names << v.name;
    return names;
}

bool Layout::hasVariable(const QString &variableName) const
{
    for (const auto &v : variables_)
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An unknown variable and one with an empty value both give an empty string; hasVariable() tells
// them apart.
QString Layout::variable(const QString &variableName) const
{
    for (const auto &v : variables_)
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return v.value;
    return {};
}

void Layout::setVariable(const QString &variableName, const QString &value)
{
    for (auto &v : variables_)
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0) {
            // Only the value is replaced, so the variable keeps its place and the spelling it was
            // first stored with.
            v.value = value;
            return;
        }
    variables_.push_back({variableName, value});
}

} // namespace tov::report
