#include "core/Choosers.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Prompt.h"

#include <QLocale>

namespace tov::core {

namespace {

struct ListItems {
    QStringList texts;
    QStringList codes;
};

// The first column of every row; an item's code is its text up to the first blank.
ListItems loadItems(const QString &sql)
{
    ListItems items;
    RunSql(sql);
    tov::db::DataSet &q = FSDM->q;
    if (q.isActive() && q.fieldCount() > 0)
        for (q.first(); !q.eof(); q.next()) {
            const QString text = q.field(0).asString();
            items.texts << text;
            const qsizetype blank = text.indexOf(u' ');
            items.codes << (blank < 0 ? text : text.left(blank));
        }
    return items;
}

} // namespace

QString SelectFromList(const QString &sql, const QString &current)
{
    const ListItems items = loadItems(sql);
    QVector<bool> ticked(items.codes.size());
    for (int i = 0; i < items.codes.size(); ++i)
        ticked[i] = current.contains(u',' + items.codes[i] + u',');
    const auto chosen = tov::ui::prompts().chooseItems(QStringLiteral("Liste"), items.texts, ticked);
    if (!chosen)
        return current;
    QString result;
    for (int i = 0; i < items.codes.size(); ++i)
        if ((*chosen)[i])
            result += u',' + items.codes[i];
    return result.isEmpty() ? QString() : result + u',';
}

QString SelectCodesFromList(const QString &sql, const QString &current)
{
    const ListItems items = loadItems(sql);
    QString c = QString(current).remove(u' ');
    if (!c.isEmpty() && !c.startsWith(u','))
        c.prepend(u',');
    QVector<bool> ticked(items.codes.size());
    for (int i = 0; i < items.codes.size(); ++i)
        ticked[i] = c.contains(u',' + QString(items.codes[i]).remove(u' ') + u',');
    const auto chosen = tov::ui::prompts().chooseItems(QStringLiteral("Liste"), items.texts, ticked);
    if (!chosen)
        return current;
    QStringList codes;
    for (int i = 0; i < items.texts.size(); ++i)
        if ((*chosen)[i]) {
            const QString &text = items.texts[i];
            const qsizetype blank = text.indexOf(u' ');
            codes << (blank < 0 ? text : text.left(blank + 1));
        }
    return codes.join(u',') + u',';
}

QString SelectNamesFromList(const QString &sql, const QString &current)
{
    const ListItems items = loadItems(sql);
    const QString c = current.startsWith(u',') ? current : u',' + current;
    QVector<bool> ticked(items.texts.size());
    for (int i = 0; i < items.texts.size(); ++i)
        ticked[i] = c.contains(u',' + items.texts[i] + u',');
    const auto chosen = tov::ui::prompts().chooseItems(QStringLiteral("Liste"), items.texts, ticked);
    if (!chosen)
        return current;
    QStringList names;
    for (int i = 0; i < items.texts.size(); ++i)
        if ((*chosen)[i])
            names << items.texts[i];
    return names.isEmpty() ? QString() : names.join(u',') + u',';
}

QString SelectBranches(const QString &current)
{
    if (!UserBranchCodes.isEmpty())
        return SelectFromList(QStringLiteral("SELECT SUBEKODU+' '+SUBEADI FROM SUBELER WHERE CHARINDEX(','+SUBEKODU+',',") +
                                  SqlQuote(UserBranchCodes) + QStringLiteral(")>0"),
                              current);
    return SelectFromList(QStringLiteral("SELECT SUBEKODU+' '+SUBEADI FROM SUBELER "), current);
}

bool DetailVar(tov::db::DataSet &detail)
{
    const bool wasOpen = detail.isActive();
    if (!wasOpen)
        detail.open();
    bool result = true;
    if (detail.masterSource())
        result = !detail.isEmpty();
    else
        ShowInfo(QStringLiteral("Master Source Yok, Detail Varmi Kontrol Edilemedi"));
    if (!wasOpen)
        detail.close();
    return result;
}

void DeleteDetails(tov::db::DataSet &detail)
{
    FSDM->DeletingItems = true;
    struct Reset {
        ~Reset() { FSDM->DeletingItems = false; }
    } reset;
    const bool wasOpen = detail.isActive();
    if (!wasOpen)
        detail.open();
    if (detail.masterSource()) {
        detail.first();
        while (!detail.isEmpty())
            detail.deleteRecord();
    } else {
        ShowInfo(QStringLiteral("Master Source Yok, Detail Silinemez"));
    }
    if (!wasOpen)
        detail.close();
}

void DeleteDetailsSQL(tov::db::DataSet &detail, const QString &) { DeleteDetails(detail); }

double GirilenRakamiGetir()
{
    const auto typed = tov::ui::prompts().enterNumber(QStringLiteral("Sayı Girişi"));
    if (!typed)
        return 0;
    bool ok = false;
    const double v = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(typed->trimmed(), &ok);
    return ok ? v : 0;
}

} // namespace tov::core
