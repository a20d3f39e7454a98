/*
 * Saves a grid's columns and bands as INI sections and reads them back. A column's section is
 * named by prefix and field name, a band's by prefix, "@Band" and its number. Writing first erases
 * the sections under the prefix, while reading lays the stored values over the layout passed in,
 * so many missing keys leave its values as they were. After all sections are read, normalize()
 * closes gaps in the group and sort positions. Field names are compared in folded form, and keys
 * not known here are carried along and written back.
 */
#include "platform/grid/GridLayout.h"

#include "platform/text/IniFile.h"

#include <QSet>
#include <algorithm>

namespace tov::grid {

namespace {

QString foldName(const QString &name) { return foldFieldName(name); }

const QString kBandSection = QStringLiteral("@Band");

struct SummaryKeys {
    const char *kind;
    const char *format;
};
// The order is that of GridColumn::summaries: footer, group footer, group. Reading and writing
// both use the same index into the two, so they must be changed together.
constexpr SummaryKeys kSummaryKeys[3] = {
    {"Summary.FooterKind", "Summary.FooterFormat"},
    {"Summary.GroupFooterKind", "Summary.GroupFooterFormat"},
    {"Summary.GroupKind", "Summary.GroupFormat"},
};

// Holds the folded names of the keys with a meaning of their own; readColumn puts all others into
// extraKeys. A new key must be added here as well, or its old text would be kept as an extra and
// written over the new value at the next save.
const QSet<QString> &knownKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> s;
        for (const char *k : {"Index", "ID", "Caption", "FieldName", "Visible", "Width", "GroupIndex", "SortOrder",
                              "SortIndex", "AlternateCaption", "Tag", "DefaultValue1", "DefaultValue2", "Properties",
                              "Properties.KeyFieldNames", "Properties.ListFieldNames", "Properties.DisplayFormat",
                              "Properties.Kind", "Properties.Alignment", "Band"})
            s.insert(foldName(QString::fromLatin1(k)));
        for (const SummaryKeys &k : kSummaryKeys) {
            s.insert(foldName(QString::fromLatin1(k.kind)));
            s.insert(foldName(QString::fromLatin1(k.format)));
        }
        return s;
    }();
    return keys;
}

// A missing key and text that is no whole number, such as "12a", both give nullopt, which lets
// most callers keep the value they have.
std::optional<int> readInt(const tov::text::IniFile &ini, const QString &section, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (!ini.hasKey(section, k))
        return std::nullopt;
    bool ok = false;
    const int v = ini.readString(section, k).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString readText(const tov::text::IniFile &ini, const QString &section, const char *key, const QString &def)
{
    return ini.readString(section, QString::fromLatin1(key), def);
}

// The range is checked before the cast, so a stray number from the file becomes None and not an
// enum value without a name.
SummaryKind summaryKindOf(int v)
{
    return v >= 1 && v <= 5 ? SummaryKind(v) : SummaryKind::None;
}

SortOrder sortOrderOf(int v) { return v == 1 ? SortOrder::Ascending : v == 2 ? SortOrder::Descending : SortOrder::None; }

bool startsWithFolded(const QString &name, const QString &prefix)
{
    return prefix.isEmpty() || foldName(name).startsWith(foldName(prefix));
}

// Lays one section over the column of that field. A field the layout lacks is added at the end
// with its name as caption and a new id.
void readColumn(GridLayout &layout, const tov::text::IniFile &ini, const QString &section, const QString &field)
{
    int at = layout.indexOf(field);
    if (at < 0) {
        GridColumn c;
        c.fieldName = field;
        c.caption = field;
        c.id = layout.nextId();
        layout.columns.push_back(c);
        at = int(layout.columns.size()) - 1;
    }
    layout.columns[at].caption = readText(ini, section, "Caption", layout.columns[at].caption);
    if (const auto index = readInt(ini, section, "Index")) {
        // Clamped to the existing positions: Index 9 among 4 columns becomes 3. With A, B, C in
        // the layout, Index 0 for C gives C, A, B, and at follows the column to its new place.
        const int to = std::clamp(*index, 0, int(layout.columns.size()) - 1);
        if (to != at) {
            layout.columns.move(at, to);
            at = to;
        }
    }
    // The reference is taken only now, because adding and moving above can put the column
    // elsewhere in memory.
    GridColumn &c = layout.columns[at];
    if (const auto v = readInt(ini, section, "Visible"))
        c.visible = *v != 0;
    if (const auto v = readInt(ini, section, "GroupIndex"))
        c.groupIndex = *v < 0 ? -1 : *v;
    if (const auto v = readInt(ini, section, "SortOrder"))
        c.sortOrder = sortOrderOf(*v);
    if (const auto v = readInt(ini, section, "SortIndex"))
        c.sortIndex = *v < 0 ? -1 : *v;
    if (const auto v = readInt(ini, section, "Width"))
        c.width = std::max(*v, 0);
    c.alternateCaption = readText(ini, section, "AlternateCaption", c.alternateCaption);
    if (const auto v = readInt(ini, section, "Tag"))
        c.tag = *v;
    // Unlike the texts around them, the two default values become empty when their keys are
    // missing.
    c.defaultValue1 = readText(ini, section, "DefaultValue1", {});
    c.defaultValue2 = readText(ini, section, "DefaultValue2", {});
    // These settings are replaced only by text that is not empty, so an empty stored value does
    // not wipe out what the layout already had.
    auto nonEmpty = [&](const char *key, QString &target) {
        const QString v = readText(ini, section, key, {});
        if (!v.isEmpty())
            target = v;
    };
    nonEmpty("Properties", c.properties);
    nonEmpty("Properties.KeyFieldNames", c.keyFieldNames);
    nonEmpty("Properties.ListFieldNames", c.listFieldNames);
    nonEmpty("Properties.DisplayFormat", c.displayFormat);
    if (const auto v = readInt(ini, section, "Properties.Kind"); v && *v >= 0)
        c.dateKind = *v;
    if (const auto v = readInt(ini, section, "Properties.Alignment"); v && *v >= 0)
        c.alignment = *v;
    // Summaries are replaced outright. writeLayout leaves out those of kind None, so a missing key
    // has to mean None and not "keep the old one".
    for (int p = 0; p < 3; ++p) {
        Summary s;
        s.kind = summaryKindOf(readInt(ini, section, kSummaryKeys[p].kind).value_or(0));
        s.format = readText(ini, section, kSummaryKeys[p].format, {});
        c.summaries[size_t(p)] = s;
    }
    if (const auto v = readInt(ini, section, "Band"))
        c.band = *v < 0 ? -1 : *v;
    c.extraKeys.clear();
    for (const QString &key : ini.keys(section))
        if (!knownKeys().contains(foldName(key)))
            c.extraKeys.push_back({key, ini.readString(section, key)});
}

void readBand(GridLayout &layout, const tov::text::IniFile &ini, const QString &section, const QString &name)
{
    bool ok = false;
    const int n = name.mid(kBandSection.size()).toInt(&ok);
    if (!ok || n < 0 || n > 1000)
        return; // not a band section the grid writes
    // Bands can come in any order, so the list grows with default bands up to the number read:
    // "@Band2" in an empty layout makes three. The limit of 1000 above keeps one odd section name
    // from filling memory.
    while (layout.bands.size() <= n)
        layout.bands.push_back(GridBand{});
    GridBand &b = layout.bands[n];
    b.caption = readText(ini, section, "Caption", b.caption);
    if (const auto v = readInt(ini, section, "Visible"))
        b.visible = *v != 0;
}

} // namespace

QString foldFieldName(const QString &name)
{
    QString s = name.trimmed();
    for (QChar &c : s)
        if (c == QChar(0x0130) || c == QChar(0x0131))
            c = u'i';
    return s.toCaseFolded();
}

int GridLayout::indexOf(const QString &fieldName) const
{
    const QString f = foldName(fieldName);
    for (int i = 0; i < columns.size(); ++i)
        if (foldName(columns[i].fieldName) == f)
            return i;
    return -1;
}

// Renumbers group and sort positions from 0 without gaps. Sorted columns with indexes 5, -1 and 2
// get 1, 2 and 0: those without a position go last. Equal positions keep the column order, and an
// unsorted column loses its sort index.
void GridLayout::normalize()
{
    std::vector<int> grouped, sorted, sortedLate;
    for (int i = 0; i < columns.size(); ++i) {
        GridColumn &c = columns[i];
        if (c.groupIndex >= 0)
            grouped.push_back(i);
        if (c.sortOrder == SortOrder::None)
            c.sortIndex = -1;
        else if (c.sortIndex >= 0)
            sorted.push_back(i);
        else
            sortedLate.push_back(i);
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [&](int a, int b) { return columns[a].groupIndex < columns[b].groupIndex; });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int a, int b) { return columns[a].sortIndex < columns[b].sortIndex; });
    sorted.insert(sorted.end(), sortedLate.begin(), sortedLate.end());
    for (size_t k = 0; k < grouped.size(); ++k)
        columns[grouped[k]].groupIndex = int(k);
    for (size_t k = 0; k < sorted.size(); ++k)
        columns[sorted[k]].sortIndex = int(k);
}

// One above the highest id in use, so an empty layout starts at 1.
int GridLayout::nextId() const
{
    int id = 0;
    for (const GridColumn &c : columns)
        id = std::max(id, c.id);
    return id + 1;
}

void writeLayout(const GridLayout &layout, tov::text::IniFile &ini, const QString &prefix)
{
    // Erased first so that columns and bands no longer in the layout leave nothing behind. An
    // empty prefix matches every section, so the whole INI content is then replaced.
    for (const QString &s : ini.sections())
        if (startsWithFolded(s, prefix))
            ini.eraseSection(s);
    for (int i = 0; i < layout.columns.size(); ++i) {
        const GridColumn &c = layout.columns[i];
        const QString sec = prefix + c.fieldName;
        auto put = [&](const char *key, const QString &value) { ini.writeString(sec, QString::fromLatin1(key), value); };
        auto num = [&](const char *key, int value) { put(key, QString::number(value)); };
        num("Index", i);
        num("ID", c.id);
        put("Caption", c.caption);
        put("FieldName", c.fieldName);
        num("Visible", c.visible ? 1 : 0);
        num("Width", c.width);
        num("GroupIndex", c.groupIndex);
        // Written as the enum's number and read back by sortOrderOf, so Ascending has to stay 1
        // and Descending 2.
        num("SortOrder", int(c.sortOrder));
        num("SortIndex", c.sortIndex);
        put("AlternateCaption", c.alternateCaption);
        num("Tag", c.tag);
        put("DefaultValue1", c.defaultValue1);
        put("DefaultValue2", c.defaultValue2);
        put("Properties", c.properties);
        put("Properties.KeyFieldNames", c.keyFieldNames);
        put("Properties.ListFieldNames", c.listFieldNames);
        put("Properties.DisplayFormat", c.displayFormat);
        num("Properties.Kind", c.dateKind);
        num("Properties.Alignment", c.alignment);
        for (int p = 0; p < 3; ++p) {
            const Summary &s = c.summaries[size_t(p)];
            if (s.kind == SummaryKind::None)
                continue;
            num(kSummaryKeys[p].kind, int(s.kind));
            put(kSummaryKeys[p].format, s.format);
        }
        if (c.band >= 0)
            num("Band", c.band);
        for (const auto &[key, value] : c.extraKeys)
            ini.writeString(sec, key, value);
    }
    for (int b = 0; b < layout.bands.size(); ++b) {
        const QString sec = prefix + kBandSection + QString::number(b);
        ini.writeString(sec, QStringLiteral("Caption"), layout.bands[b].caption);
        ini.writeString(sec, QStringLiteral("Visible"), layout.bands[b].visible ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void readLayout(GridLayout &layout, const tov::text::IniFile &ini, const QString &prefix)
{
    for (const QString &section : ini.sections()) {
        if (!startsWithFolded(section, prefix))
            continue;
        const QString name = section.mid(prefix.size()).trimmed();
        if (name.isEmpty())
            continue;
        // Names that begin with @ are never taken as columns, even when they are not bands.
        if (name.startsWith(u'@')) {
            if (foldName(name).startsWith(foldName(kBandSection)))
                readBand(layout, ini, section, name);
            continue;
        }
        readColumn(layout, ini, section, name);
    }
    // Left until the end, since stored positions can collide with those of columns that have no
    // section.
    layout.normalize();
}

QString layoutToText(const GridLayout &layout)
{
    tov::text::IniFile ini;
    writeLayout(layout, ini);
    QString text = ini.toText();
    if (!text.isEmpty())
        text += u'\n'; // the empty line after the last section
    // Done last, so the added line gets the same Windows line ending.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void applyLayoutText(GridLayout &layout, const QString &text)
{
    QString t = text;
    // A byte order mark would otherwise stick to the first section's header line.
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    readLayout(layout, tov::text::IniFile::fromText(t));
}

} // namespace tov::grid
