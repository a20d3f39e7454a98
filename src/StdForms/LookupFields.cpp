/*
 * Turns a lookup field's definition into the choices a grid column or combo box offers, colours
 * derived columns and clears a lookup on Delete. LookupItems reads the rows of an open lookup
 * dataset, and both InstallLookupEditors and FillLookupCombo take their texts and keys from it, so
 * a column and a box offer the same list. LookupKeyFields gives the cleaned key names that the
 * drop-down writes and ClearForDelete checks. ClearLookupCell first moves the dataset to the
 * grid's row and then relies on HasValueToClear and ClearForDelete.
 */
#include "StdForms/LookupFields.h"

#include "core/Messages.h"

#include <QComboBox>
#include <QHash>
#include <algorithm>

namespace tov::stdforms {

QString LookupKeyField(const tov::db::FieldDef &lookup)
{
    // Empty parts are skipped, so "A;" still counts as one key and gives "A", while "A;B" gives an
    // empty string.
    const QStringList keys = lookup.keyFields.split(u';', Qt::SkipEmptyParts);
    return keys.size() == 1 ? keys[0].trimmed() : QString();
}

QString LookupKeyFields(const tov::db::FieldDef &lookup)
{
    // Blank parts are dropped and names trimmed: " A ; B;" becomes "A;B". Callers can therefore
    // split the result at ';' and use the names as they are.
    QStringList keys;
    for (const QString &k : lookup.keyFields.split(u';', Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            keys << k.trimmed();
    return keys.join(u';');
}

QVector<tov::grid::GridView::LookupItem> LookupItems(const tov::db::FieldDef &lookup)
{
    QVector<tov::grid::GridView::LookupItem> items;
    tov::db::DataSet *lk = lookup.lookupDataSet;
    const QStringList lookupKeys = lookup.lookupKeyFields.split(u';', Qt::SkipEmptyParts);
    // One more than the separators: "A;B" holds one ';' and so two keys. An empty list would count
    // as one as well, which is why emptiness is tested separately below.
    const qsizetype keyCount = LookupKeyFields(lookup).count(u';') + 1;
    if (!lk || !lk->isActive() || LookupKeyFields(lookup).isEmpty() || lookupKeys.size() != keyCount)
        return items;
    // The key columns are resolved once, before the row loop. A single unknown name gives no
    // choices at all, because a choice with part of its key could not set the lookup.
    QVector<int> keys;
    for (const QString &name : lookupKeys) {
        const tov::db::Field *key = lk->findField(name.trimmed());
        if (!key)
            return items;
        keys << key->index();
    }
    tov::db::Field *result = lk->findField(lookup.lookupResultField);
    if (!result)
        return items;
    const int count = lk->recordCount();
    items.reserve(count);
    for (int r = 0; r < count; ++r) {
        // A single key is the item's value; several are the list of their values, in order.
        QVariantList values;
        bool hasNull = false;
        for (int k : std::as_const(keys)) {
            const QVariant v = lk->valueAt(r, k);
            hasNull = hasNull || v.isNull();
            values << v;
        }
        // One null part is enough to drop the row: a key of 2 and null names no choice.
        if (hasNull)
            continue;
        items.append({keys.size() == 1 ? values.front() : QVariant(values), tov::db::Field::textOf(lk->valueAt(r, result->index()))});
    }
    // A text several rows share tells them apart by their keys (two hotels' "Standart").
    QHash<QString, int> uses;
    // Counting needs its own pass, since the loop after it changes the texts. With two rows
    // "Standart" the count is 2, so the first one gets its keys in brackets too, not just the
    // second.
    for (const auto &item : std::as_const(items))
        ++uses[item.text];
    for (auto &item : items)
        if (uses.value(item.text) > 1) {
            QStringList texts;
            for (const QVariant &v : keys.size() == 1 ? QVariantList{item.value} : item.value.toList())
                texts << tov::db::Field::textOf(v);
            item.text += QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + u')';
        }
    return items;
}

void InstallLookupEditors(tov::grid::GridView &grid, tov::db::DataSet &dataSet)
{
    for (const tov::db::FieldDef &def : dataSet.fieldDefs()) {
        if (def.kind != tov::db::FieldKind::Lookup || !grid.column(def.name) || LookupKeyFields(def).isEmpty())
            continue;
        // The attempt is made per field, so a lookup that fails to open costs only its own column
        // the drop-down. A definition without a lookup dataset passes through and gets an empty
        // list.
        if (def.lookupDataSet && !def.lookupDataSet->isActive()) {
            try {
                def.lookupDataSet->open();
            } catch (const std::exception &) {
                continue; // the column stays a plain one until its dataset opens
            }
        }
        grid.setLookupEditor(def.name, LookupItems(def), LookupKeyFields(def));
    }
}

void FillLookupCombo(QComboBox &box, const tov::db::FieldDef &lookup)
{
    // Cleared first, so filling the box again replaces the choices instead of adding to them.
    box.clear();
    for (const tov::grid::GridView::LookupItem &item : LookupItems(lookup))
        box.addItem(item.text, item.value);
}

QColor LookupColumnColour() { return QColor(0xFC, 0xFD, 0xC8); }
QColor CalculatedColumnColour() { return QColor(0xE1, 0xF0, 0xFF); }

void StyleDerivedColumns(tov::grid::GridView &grid, tov::db::DataSet &dataSet)
{
    for (const tov::grid::GridColumn &c : grid.columns()) {
        // A column that matches no field of the dataset keeps this kind and so gets the invalid
        // QColor, meaning no colour of its own.
        tov::db::FieldKind kind = tov::db::FieldKind::Data;
        for (const tov::db::FieldDef &d : dataSet.fieldDefs())
            if (d.name.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                kind = d.kind;
        grid.setColumnColor(c.fieldName, kind == tov::db::FieldKind::Lookup       ? LookupColumnColour()
                                         : kind == tov::db::FieldKind::Calculated ? CalculatedColumnColour()
                                                                                  : QColor());
    }
}

// Grid rows count from 0 and records from 1, so grid row 4 moves the dataset to record 5. The move
// is made only while browsing; a record in edit or insert is not left for it.
bool ClearLookupCell(tov::grid::GridView &grid, tov::db::DataSet &dataSet)
{
    const int column = grid.currentColumn();
    // A Delete in an open editor or in the filter row edits the text there.
    if (!dataSet.isActive() || dataSet.isEmpty() || grid.isEditing() || grid.filterRowHasFocus() || column < 0 ||
        column >= grid.columns().size())
        return false;
    // The grid's row is the one the key is about.
    if (grid.currentRow() >= 0 && grid.currentRow() != dataSet.recNo() - 1 && dataSet.state() == tov::db::DataSetState::Browse)
        dataSet.setRecNo(grid.currentRow() + 1);
    tov::db::Field *f = dataSet.findField(grid.columns()[column].fieldName);
    if (!f || !f->isLookup() || !HasValueToClear(*f))
        return false;
    ClearForDelete(*f);
    return true;
}

bool HasValueToClear(const tov::db::Field &field)
{
    if (!field.isLookup())
        return !field.isNull();
    // A key another program left naming no row of the lookup shows nothing, but it is stored.
    const QVariantList keys = field.keyValues();
    // One set key is enough: a lookup with the keys 2 and null still has something to clear.
    return std::any_of(keys.begin(), keys.end(), [](const QVariant &v) { return !v.isNull(); });
}

void ClearForDelete(tov::db::Field &field)
{
    tov::db::DataSet &ds = field.dataSet();
    const QStringList names = field.isLookup() ? LookupKeyFields(field.definition()).split(u';') : QStringList{field.fieldName()};
    for (const QString &name : names)
        if (const tov::db::Field *key = ds.findField(name); key && key->isRequired())
            tov::core::StopWithErrorFmt(QStringLiteral("'%1' alanı boş bırakılamaz; listeden bir değer seçiniz."), {key->fieldName()});
    // Edit starts only after every key has passed the check above, so a refusal on the second key
    // leaves neither the first key cleared nor the row in edit.
    ds.edit();
    field.clear();
}

} // namespace tov::stdforms
