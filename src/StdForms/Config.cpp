/*
 * Shows the CONFIG rows in the standard list form and edits one row at a time on the record page.
 * A single column table produces both the grid columns and the line edits, and the field name,
 * kept as the object name, ties each line edit to its data. Page changes and record notifications
 * from the base form lead to showRecord, which refills the line edits; typing goes back to the
 * dataset field by field.
 */
#include "StdForms/Config.h"

#include "core/Connections.h"
#include "core/Params.h"
#include "platform/ui/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSizePolicy>
#include <QToolBar>

namespace tov::stdforms {

using tov::db::DataSetState;

namespace {

// Order here is the order of the rows on the record page. showRecord uses the editors of PROGNAME
// and VALUESTR directly, so those two entries must stay.
constexpr StdListColumn listColumns[] = {
    {"CONFIGID", "Config ID", 70},   {"PROGNAME", "Program Adı", 90}, {"SECTIONSTR", "Bölüm", 170},
    {"KEYNAME", "Parametre Adı", 330}, {"VALUESTR", "Değeri", 240},
};

} // namespace

TFConfig::TFConfig(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Konfigürasyon Tablosu"));
    tDBG->eTableName = QStringLiteral("CONFIG");
    // Passwords of the settings are not shown, in the list nor on the record page.
    dsDBG->displayText = [this](int row, int column, const QString &text) {
        tov::db::Field *key = tDBG->findField(QStringLiteral("KEYNAME"));
        if (!key || !tDBG->isActive() || tDBG->field(column).fieldName().compare(u"VALUESTR", Qt::CaseInsensitive) != 0)
            return text;
        // KEYNAME is taken from the row being displayed, not from the current record, because the
        // list asks for the text of other rows too.
        return tov::core::ShownParamValue(tDBG->valueAt(row, key->index()).toString(), text);
    };

    AddListColumns(listColumns);

    LDB = new QLabel(this);
    LDB->setObjectName(QStringLiteral("LDB"));
    // The expanding gap takes the free width of the toolbar and so pushes LDB to its far end.
    if (auto *nav = findChild<QToolBar *>(QStringLiteral("BMBarDBNav"))) {
        auto *gap = new QWidget(nav);
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        nav->addWidget(gap);
        nav->addWidget(LDB);
    }

    // The list grid does not edit: a row is edited on the record page, which the standard form
    // keeps because it is not empty.
    auto *record = new QFormLayout(TSR);
    for (const StdListColumn &c : listColumns) {
        auto *editor = new QLineEdit(TSR);
        const QString field = QString::fromLatin1(c.field);
        editor->setObjectName(field);
        editor->setReadOnly(true);
        record->addRow(QString::fromUtf8(c.caption), editor);
        editors_ << editor;
        // textEdited fires for typing but not for setText, so filling the editors in showRecord
        // never writes back into the dataset.
        tov::ui::connectGuarded(editor, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            if (tDBG->state() == DataSetState::Edit || tDBG->state() == DataSetState::Insert)
                tDBG->fieldByName(field).setValue(text);
        });
    }
}

QLineEdit *TFConfig::RecordEditor(const QString &fieldName) const
{
    for (QLineEdit *e : editors_)
        if (e->objectName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

void TFConfig::showRecord()
{
    // A closed dataset gives no fields: every editor is then emptied and left read-only.
    const bool active = tDBG->isActive();
    const bool editing = active && (tDBG->state() == DataSetState::Edit || tDBG->state() == DataSetState::Insert);
    for (QLineEdit *e : editors_) {
        tov::db::Field *f = active ? tDBG->findField(e->objectName()) : nullptr;
        e->setText(f ? f->asString() : QString());
        if (e->objectName() == u"VALUESTR") {
            tov::db::Field *key = active ? tDBG->findField(QStringLiteral("KEYNAME")) : nullptr;
            // Whether the value is masked depends on KEYNAME of the same row, so it is decided
            // anew for each record. Masking changes only the display; the editor still holds the
            // real value.
            e->setEchoMode(key && tov::core::IsSecretParamKey(key->asString()) ? QLineEdit::Password : QLineEdit::Normal);
        }
        // CONFIGID stays locked even while a new row is being added.
        e->setReadOnly(!editing || !f || f->isReadOnly() || f->isAutoIncrement() || e->objectName() == u"CONFIGID");
    }
    // An edit is for the value; a new row starts at its program name.
    if (editing)
        RecordEditor(tDBG->state() == DataSetState::Insert ? QStringLiteral("PROGNAME") : QStringLiteral("VALUESTR"))->setFocus();
}

void TFConfig::PCChange()
{
    TFStdDev::PCChange();
    if (TSR && currentPage() == 1)
        showRecord();
}

// Without this refresh the record page would keep the text and read-only state of the previous
// record or dataset state while it stays open.
void TFConfig::RecordNoShow()
{
    TFStdDev::RecordNoShow();
    if (TSR && currentPage() == 1)
        showRecord();
}

void TFConfig::FormShow()
{
    TFStdDev::FormShow();
    if (tDBG->connection())
        LDB->setText(tov::core::ConnectionDatabaseName(*tDBG->connection()));
}

void TFConfig::FormClose(CloseAction &action)
{
    TFStdDev::FormClose(action);
    // Values edited here are read from CONFIG again, even with the parameter cache on.
    tov::core::ClearParamCache();
}

namespace {
// The initialiser runs during static initialisation, which registers the class under its name
// without an explicit call; the bool exists only to trigger it.
const bool registered = [] {
    RegisterFormClass(formClass<TFConfig>(QStringLiteral("TFConfig")));
    return true;
}();
} // namespace

} // namespace tov::stdforms
