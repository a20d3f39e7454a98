// The older standard form's list query: the row count, the filter boxes and the date filter made
// into the list's SQL, the search, the title-click sort and the extra condition.
#include "StdForms/StdAdo.h"
#include "StdForms/SolarCalendar.h"
#include "StdForms/StdAdoRules.h"
#include "StdForms/StdDevSql.h"
#include "StdForms/WaitWindow.h"
#include "core/Calculations.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/SchemaUpkeep.h"
#include "core/Session.h"
#include "platform/db/SqlSplice.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace tov::stdforms {

using namespace tov::core;
using tov::db::DataSetState;
using tov::db::FieldType;
using tov::ui::connectGuarded;

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

} // namespace

// ------------------------------------------------------------------ the list query

void TFStdAdo::RecordNoShow()
{
    const int count = tDBG->isActive() ? tDBG->recordCount() : 0;
    QString line = CountLineText(count, tDBG->eTop, ForeignLanguage);
    if (count != 0 && QString::number(count) == tDBG->eTop.trimmed())
        line = Translate(QStringLiteral("İlk ")) + tDBG->eTop.trimmed() + Translate(QStringLiteral(" Kayıt ... Hepsi İçin % İle Filitreleyiniz... "));
    LCount->setText(line);
}

namespace {

// A filter box whose text the list cannot filter by is red, with the reason as its hint; once
// it filters again it gets its own colours and hint back.
void markFilterBox(QLineEdit &box, const QString &reason)
{
    static const QString red = QStringLiteral(" color: #c00000;");
    const char *hint = "filterBoxHint";
    QString sheet = box.styleSheet();
    const bool marked = sheet.endsWith(red);
    if (marked)
        sheet.chop(red.size());
    if (reason.isEmpty()) {
        if (marked) {
            box.setStyleSheet(sheet);
            box.setToolTip(box.property(hint).toString());
        }
        return;
    }
    if (!marked)
        box.setProperty(hint, box.toolTip());
    box.setStyleSheet(sheet + red);
    box.setToolTip(reason);
}

} // namespace

void TFStdAdo::Filitrele()
{
    ShowBusyCursor();
    struct Arrow {
        ~Arrow() { RestoreCursor(); }
    } arrow;
    if (AP == 0 && (tDBG->state() == DataSetState::Edit || tDBG->state() == DataSetState::Insert) && tDBG->isModified()) {
        try {
            tDBG->post();
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            fail(Translate(QStringLiteral("Kayıt yapılamadı : "), MessageText) + QString::fromUtf8(e.what()));
        }
    }
    QString sortColumn = SortMarkedColumn;
    if (sortColumn.compare(QStringLiteral("HESAPKODU"), Qt::CaseInsensitive) == 0)
        sortColumn = QStringLiteral("KODU");

    // The fields' types, also while the list is closed (its first opening).
    QHash<QString, FieldType> types;
    QHash<QString, tov::db::FieldKind> kinds;
    withListFields([&] {
        for (int i = 0; i < tDBG->fieldCount(); ++i) {
            types.insert(tDBG->field(i).fieldName().toUpper(), tDBG->field(i).dataType());
            kinds.insert(tDBG->field(i).fieldName().toUpper(), tDBG->field(i).kind());
        }
    });
    QStringList conditions;
    const bool bothNames = types.contains(QStringLiteral("MADI2")) &&
                           GetParam(QStringLiteral("Onburo"), QStringLiteral("Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara"), QStringLiteral("1")) == u"1";
    for (const tov::grid::GridColumn &c : DBG->columns()) {
        QString name = c.fieldName;
        if (name.compare(QStringLiteral("HESAPKODU"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("KODU");
        QLineEdit *box = filterBox(name);
        if (!box)
            continue;
        markFilterBox(*box, {});
        if (box->text().isEmpty())
            continue;
        const auto type = types.constFind(c.fieldName.toUpper());
        if (type == types.constEnd())
            continue;
        // A lookup column is searched by its result field, through its key; a calculated one
        // only as "HESAPKODU" (the account code, searched as KODU).
        const tov::db::FieldKind kind = kinds.value(c.fieldName.toUpper());
        const tov::db::FieldDef *lookup = nullptr;
        for (const tov::db::FieldDef &d : tDBG->fieldDefs())
            if (kind == tov::db::FieldKind::Lookup && d.name.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                lookup = &d;
        if (kind == tov::db::FieldKind::Lookup && !lookup)
            continue;
        if (lookup)
            name = lookup->lookupResultField;
        if (kind == tov::db::FieldKind::Calculated && name.compare(QStringLiteral("KODU"), Qt::CaseInsensitive) != 0)
            continue;
        const bool dayOnly = TarihFiltresiAktif && TarihFiltreAlanSaatIceriyor && name.toUpper() == TarihFilitrelemeAlani;
        QString condition;
        if (bothNames && name.compare(QStringLiteral("MADI1"), Qt::CaseInsensitive) == 0)
            condition = BothNamesCondition(box->text());
        else
            condition = FilterBoxCondition(name, *type, box->text(), dayOnly);
        if (!condition.isEmpty() && lookup) {
            try {
                condition = u'(' + LookupKeyIn(*lookup, condition, {}, tDBG->connection()) + u')';
            } catch (const tov::grid::FilterError &e) {
                // The box keeps the text, red with the reason, so nobody takes the list for filtered by it.
                const QString reason = QString::fromStdString(e.what());
                SetStatusText(reason);
                markFilterBox(*box, reason);
                continue;
            }
        }
        if (!condition.isEmpty())
            conditions << condition;
    }
    if (!TabFilitresi.isEmpty())
        conditions << TabFilitresi;
    const QString columnConditions = conditions.join(QStringLiteral(" AND "));
    AllFilter = JoinConditions({tDBG->eFilter.trimmed().isEmpty() ? QString() : tDBG->eFilter, columnConditions, EkFilitre->text()});
    if (!columnConditions.isEmpty()) {
        tDBG->eTop.clear();
    } else {
        bool ok = false;
        const qlonglong limit = ListRecordLimit.trimmed().toLongLong(&ok);
        tDBG->eTop = ok && limit > 0 ? QString::number(limit) : QString();
    }
    ListStatementParts parts;
    parts.distinct = tDBG->eDistinct;
    parts.top = tDBG->eTop;
    parts.columns = tDBG->eColumns;
    parts.table = tDBG->eTableName;
    parts.where = AllFilter;
    parts.sortColumn = sortColumn;
    parts.order = tDBG->eOrder;
    const QString statement = ListStatement(parts);
    SetStatusText(statement);
    if (statement == tDBG->commandText() && tDBG->isActive())
        return;
    tDBG->close();
    tDBG->setCommandText(statement);
    lastStatement_ = statement;
    tDBG->open();
    if (!tDBG->isEmpty())
        DBG->setCurrentRow(tDBG->recNo() - 1);
    RecordNoShow();
}

void TFStdAdo::PCChange()
{
    ShowBusyCursor();
    struct Arrow {
        ~Arrow() { RestoreCursor(); }
    } arrow;
    const int page = currentPage();
    if (TDDSet *d = detailDataSet()) {
        if (page == 2) {
            try {
                if (!d->isActive())
                    d->open();
            } catch (const std::exception &) {
                AddMissingTableColumns(*d);
            }
            if (d->isActive()) {
                try {
                    const bool borc = d->findField(QStringLiteral("BORC")), alacak = d->findField(QStringLiteral("ALACAK"));
                    if (borc && alacak)
                        DBakiye->setText(BABHesapla(*d, QStringLiteral("BORC"), QStringLiteral("ALACAK")));
                    else if (borc)
                        DBakiye->setText(QStringLiteral("Bakiye : ") +
                                         QLocale(QLocale::Turkish).toString(BakiyeHesapla(*d, QStringLiteral("BORC"), QString()), 'f', 2));
                } catch (const std::exception &) {
                    ShowInfo(QStringLiteral("Bakiye Hesaplanamadı "));
                }
                LCountD->setText(CountLineText(d->recordCount(), QString(), ForeignLanguage));
            }
        } else {
            d->close();
        }
    }
    if (TDDSet *rd = recordDetailDataSet()) {
        if (page == 1) {
            if (!rd->isActive()) {
                tAcikRD = false;
                rd->open();
            }
        } else if (!tAcikRD) {
            rd->close();
        }
    }
    Panel1Caption->setText(page == 1 ? CTSR : page == 2 ? CTSD_Olustur() : CTSG);
}

void TFStdAdo::RecordShow()
{
    RecordNoShow();
    if (!TSR) {
        DBG->setFocus();
        return;
    }
    BtnVazgec->setVisible(true);
    showPage(1);
    PCChange();
    if (TDDSet *rd = recordDetailDataSet()) {
        ShowBusyCursor();
        struct Arrow {
            ~Arrow() { RestoreCursor(); }
        } arrow;
        try {
            // Remembered only when this opens it: PCChange may have opened it just before.
            if (!rd->isActive()) {
                tAcikRD = false;
                rd->open();
            }
        } catch (const tov::ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            askTableRepair(*rd, QString::fromUtf8(e.what()));
        }
    }
}

QString TFStdAdo::CTSD_Olustur() const
{
    return ExpandFieldReferences(CTSD, [this](const QString &name) -> std::optional<QString> {
        tov::db::Field *f = tDBG->isActive() ? tDBG->findField(name) : nullptr;
        if (!f)
            return std::nullopt;
        return f->asString();
    });
}

void TFStdAdo::TabGChange(int index)
{
    const QString caption = TabG->tabText(index);
    QString value = caption.mid(caption.indexOf(u' ') + 1);
    for (const QString &cut : {QStringLiteral(":: "), QStringLiteral(": ")}) {
        const qsizetype at = value.indexOf(cut);
        if (at >= 0)
            value = value.left(at);
    }
    const QString upper = value.toUpper();
    if (upper.startsWith(QStringLiteral("HEPS")) || upper.startsWith(QStringLiteral("ALL")))
        TabFilitresi.clear();
    else
        TabFilitresi = TabCondition(FilitrelemeAlani, caption);
    Filitrele();
}

void TFStdAdo::DBGTitleClick(const QString &fieldName)
{
    // Only data columns react, and the account code column.
    const tov::db::Field *f = tDBG->isActive() ? tDBG->findField(fieldName) : nullptr;
    const bool accountCode = fieldName.compare(QStringLiteral("HESAPKODU"), Qt::CaseInsensitive) == 0;
    if (!accountCode && !(f && f->isDataField()))
        return;
    const QColor marker = TColorToQColor(0xBBFFFF), lookupColour = TColorToQColor(0x80FFFF), calcColour = TColorToQColor(0xFFFF80);
    ColumnLook &clicked = look(DBG, fieldName);
    if (clicked.color == marker) {
        clicked.color = Qt::white;
        SortMarkedColumn.clear();
    } else {
        for (const tov::grid::GridColumn &c : DBG->columns()) {
            ColumnLook &l = look(DBG, c.fieldName);
            if (l.color != lookupColour && l.color != calcColour)
                l.color = Qt::white;
        }
        clicked.color = marker;
        SortMarkedColumn = fieldName;
    }
    DBG->update();
    Filitrele();
}

void TFStdAdo::Bul()
{
    tov::db::Field *f = tDBG->isActive() ? tDBG->findField(LBul->text()) : nullptr;
    if (!f)
        return;
    const QString text = EAra->text();
    QVariant value = text;
    if (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Date) {
        if (text.size() != 5 && text.size() != 10)
            return;
        const QDateTime m = ReadTypedMoment(text.size() == 5 ? text + u'.' + QString::number(tov::ui::today().year()) : text);
        if (!m.isValid())
            fail(Translate(QStringLiteral("Tarihi Lütfen Tam Giriniz !"), MessageText));
        value = m;
    }
    DBG->clearSelection();
    if (tDBG->locate(f->fieldName(), value, tov::db::LocateOption::CaseInsensitive | tov::db::LocateOption::PartialKey)) {
        DBG->setCurrentRow(tDBG->recNo() - 1);
        addToSelection(DBG, tDBG->recNo() - 1);
    }
}

void TFStdAdo::EAraChange()
{
    if (!tDBG->isActive())
        return;
    if (EAra->text().isEmpty()) {
        DBG->clearSelection();
        tDBG->first();
        return;
    }
    const auto limit = [](const QString &key, const char *def, int otherwise) {
        bool ok = false;
        const int n = GetParam(QStringLiteral("Genel Tanimlar"), key, QString::fromLatin1(def)).toInt(&ok);
        return ok ? n : otherwise;
    };
    const int max = SecModu ? limit(QStringLiteral("SECMODU nda otomatik arama yapilacak maximum kayit sayisi"), "2000", 2500)
                            : limit(QStringLiteral("NORMAL MOD da otomatik arama yapilacak maximum kayit sayisi"), "100", 100);
    if (tDBG->recordCount() <= max)
        Bul();
}

bool TFStdAdo::EAraKeyUp(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EAra->text().isEmpty())
            return false;
        Bul();
        return true;
    case Qt::Key_End:
        tDBG->last();
        return true;
    case Qt::Key_Home:
        tDBG->first();
        return true;
    case Qt::Key_Up:
        tDBG->prior();
        return true;
    case Qt::Key_Down:
        tDBG->next();
        return true;
    default:
        return false;
    }
}

void TFStdAdo::BBulClick()
{
    EAra->setFocus();
    if (!EAra->text().isEmpty())
        Bul();
}

void TFStdAdo::ClearFilterBoxes()
{
    for (QObject *child : PFilter->children())
        if (auto *e = qobject_cast<QLineEdit *>(child))
            e->clear();
    Filitrele();
}

void TFStdAdo::cbTarihFiltreVarClick()
{
    if (!TarihFiltresiAktif)
        return;
    QLineEdit *box = filterBox(TarihFilitrelemeAlani);
    auto *picker = PFilter->findChild<QDateEdit *>(QStringLiteral("dtp") + TarihFilitrelemeAlani, Qt::FindDirectChildrenOnly);
    if (cbTarihFiltreVar->isChecked()) {
        if (picker)
            picker->show();
        const QDateTime m = box ? ReadTypedMoment(box->text()) : QDateTime();
        if (m.isValid()) {
            if (picker)
                picker->setDate(m.date());
        } else {
            const QDate today = tov::ui::today();
            if (box)
                box->setText(today.toString(QStringLiteral("dd.MM.yyyy")));
            if (picker)
                picker->setDate(today);
            Filitrele();
        }
    } else {
        if (picker)
            picker->hide();
        if (box && !box->text().isEmpty()) {
            box->clear();
            Filitrele();
        }
    }
}

void TFStdAdo::dtpEFiltreCloseUp()
{
    auto *picker = PFilter->findChild<QDateEdit *>(QStringLiteral("dtp") + TarihFilitrelemeAlani, Qt::FindDirectChildrenOnly);
    QLineEdit *box = filterBox(TarihFilitrelemeAlani);
    if (picker && box && cbTarihFiltreVar->isChecked())
        box->setText(picker->date().toString(QStringLiteral("dd.MM.yyyy")));
    Filitrele();
}

void TFStdAdo::SBEkFilitreClick()
{
    if (!AskPassword(QStringLiteral("Ek Filitre Şifresi")))
        return;
    const auto typed = tov::ui::prompts().enterText(Translate(QStringLiteral("Ek Filitreyi Giriniz")), Translate(QStringLiteral("Ek Filitre")),
                                                    EkFilitre->text());
    if (!typed || *typed == EkFilitre->text())
        return;
    // The extra condition is SQL by design; it must stay one condition of the list's WHERE.
    if (!typed->trimmed().isEmpty() && !tov::db::isSingleExpression(*typed))
        fail(QStringLiteral("Ek filtre tek bir koşul olmalıdır (noktalı virgül, açıklama veya kapanmamış parantez olamaz)."));
    EkFilitre->setText(typed->trimmed());
    EkFilitre->setVisible(!EkFilitre->text().isEmpty());
    Filitrele();
}

} // namespace tov::stdforms
