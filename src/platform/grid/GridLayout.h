#pragma once
// The grid's columns and bands, and their layout text: an INI text with one section per column,
// named after the column's field name, keys in this order:
//   Index, ID, Caption, FieldName, Visible (1/0), Width, GroupIndex (-1: not grouped),
//   SortOrder (0 none, 1 ascending, 2 descending), SortIndex (-1: not sorted),
//   AlternateCaption (header hint), Tag, DefaultValue1, DefaultValue2,
//   Properties (editor properties class), Properties.KeyFieldNames, Properties.ListFieldNames,
//   Properties.DisplayFormat, Properties.Kind (-1: none), Properties.Alignment (-1: none),
//   Summary.FooterKind/FooterFormat, Summary.GroupFooterKind/GroupFooterFormat,
//   Summary.GroupKind/GroupFormat (each pair only when its kind is not none:
//   0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average),
//   Band (the column's band, only when it has one),
// then the keys the grid does not know, as they were read. Bands have sections "@Band<n>"
// (n from 0) with Caption and Visible. Lines end with CR LF and an empty line follows each
// section.
//
// Reading applies a text onto the columns there are: a section finds its column by field name
// (case-insensitive) or adds one; a key that is missing or not a number leaves the column's
// value as it is, except DefaultValue1/2 (empty) and the summaries (none), which the text
// always sets; Index moves the column (an Index past the end puts it last); ID and FieldName
// are not read. Properties* keys change the column only when they hold a value (and Kind and
// Alignment only when 0 or more).
#include "platform/grid/FilterNode.h"
#include "platform/grid/GridValue.h"

#include <QPair>
#include <QString>
#include <QVector>
#include <array>

namespace tov::text {
class IniFile;
}

namespace tov::grid {

enum class SummaryKind { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };
enum class SummaryPosition { Footer = 0, GroupFooter = 1, Group = 2 };
enum class SortOrder { None = 0, Ascending = 1, Descending = 2 };

struct Summary {
    SummaryKind kind = SummaryKind::None;
    QString format; // number picture (or date picture for minimum/maximum of dates)
    bool operator==(const Summary &) const = default;
};

struct GridColumn {
    QString fieldName;
    QString caption;
    int width = 100;
    bool visible = true;
    int groupIndex = -1;
    SortOrder sortOrder = SortOrder::None;
    int sortIndex = -1;
    QString alternateCaption; // header hint
    int tag = 0;
    QString defaultValue1, defaultValue2;
    QString properties;       // editor properties class, empty when none
    QString keyFieldNames, listFieldNames;
    QString displayFormat;    // cells and summaries of the column
    int dateKind = -1;        // date editor: 0 date, 1 date and time; -1 none
    int alignment = -1;       // 0 left, 1 right, 2 centre; -1 by type
    std::array<Summary, 3> summaries; // by SummaryPosition
    int band = -1;
    int id = 0;               // unique in the view; written, never read
    ValueType type = ValueType::Auto;
    FilterRowMode filterRowMode = FilterRowMode::Auto;
    QVector<QPair<QString, QString>> extraKeys; // keys of the layout text the grid does not know

    Summary &summary(SummaryPosition p) { return summaries[size_t(p)]; }
    const Summary &summary(SummaryPosition p) const { return summaries[size_t(p)]; }
    bool operator==(const GridColumn &) const = default;
};

struct GridBand {
    QString caption;
    bool visible = true;
    bool operator==(const GridBand &) const = default;
};

// Field names compare case-insensitively, and alike whether upper-cased with Turkish or
// English rules.
QString foldFieldName(const QString &name);

struct GridLayout {
    QVector<GridColumn> columns; // in view order
    QVector<GridBand> bands;

    int indexOf(const QString &fieldName) const; // case-insensitive, -1 when none
    // Group indices 0..n-1 in their order and sort indices likewise; a sort index without a
    // sort order is dropped, a sort order without an index goes last.
    void normalize();
    // The next free column ID.
    int nextId() const;

    bool operator==(const GridLayout &) const = default;
};

// Writes the layout into the INI, sections named prefix + field name (bands: prefix + "@Band<n>"),
// after removing every section that starts with prefix (all of them for an empty prefix), so
// one file can hold the layouts of several grids.
void writeLayout(const GridLayout &layout, tov::text::IniFile &ini, const QString &prefix = {});
// Applies the sections starting with prefix onto the layout (rules above).
void readLayout(GridLayout &layout, const tov::text::IniFile &ini, const QString &prefix = {});

// The layout text on its own (CR LF, an empty line after each section).
QString layoutToText(const GridLayout &layout);
// A leading byte-order mark is skipped.
void applyLayoutText(GridLayout &layout, const QString &text);

} // namespace tov::grid
