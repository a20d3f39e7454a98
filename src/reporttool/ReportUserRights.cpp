#include "reporttool/ReportUserRights.h"

#include "StdForms/FormOpeners.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Guard.h"

#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace tov::reporttool {

namespace {

int &currentReportId()
{
    static int id = 0;
    return id;
}

struct ListColumn {
    const char *field;
    const char *caption;
    int width;
    bool visible;
};
constexpr ListColumn kColumns[] = {
    {"RT_USERRIGHTSID", "RT_USERRIGHTSID", 60, false}, {"USERCODE", "Kullanıcı Grubu", 110, true},
    {"USERGNAME", "Kullanıcı Grup Adı", 200, true},    {"RAPORADI", "Rapor Adı", 260, true},
    {"RIGHTS", "Raporu Görsün", 100, true},            {"REPORTID", "REPORTID", 60, false},
};

} // namespace

int ReportIdOfFilter(const QString &filter)
{
    // The opener may have put the filter in parentheses or joined it to the list's own.
    static const QRegularExpression number(QStringLiteral("REPORTID=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(filter);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int TFReportUserRights::ReportId() { return currentReportId(); }

TFReportUserRights::TFReportUserRights(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FReportUserRights"));
    setWindowTitle(QStringLiteral("Rapor Yetkileri"));
    tDBG->eTableName = QStringLiteral("RT_USERRIGHTS");
    // The two lookup texts are columns of the list that no statement writes.
    tDBG->eColumns = QStringLiteral("*, '' AS USERGNAME, '' AS RAPORADI");
    for (const ListColumn &c : kColumns) {
        tov::grid::GridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.width = c.width;
        column.visible = c.visible;
        if (column.fieldName == u"RIGHTS")
            column.type = tov::grid::ValueType::Boolean;
        DBG->addColumn(column);
    }
    dsDBG->displayText = [this](int row, int column, const QString &text) {
        if (!tDBG->isActive() || column >= tDBG->fieldCount())
            return text;
        const QString field = tDBG->field(column).fieldName().toUpper();
        if (field == u"USERGNAME") {
            if (tov::db::Field *code = tDBG->findField(QStringLiteral("USERCODE")))
                return groupNames_.value(tDBG->valueAt(row, code->index()).toString().trimmed().toUpper());
        } else if (field == u"RAPORADI") {
            if (tov::db::Field *id = tDBG->findField(QStringLiteral("REPORTID")))
                return reportTitles_.value(tDBG->valueAt(row, id->index()).toLongLong());
        }
        return text;
    };

    mnuKullaniciGruplariniEkle = new QAction(QStringLiteral("Kullanıcı Gruplarını Ekle"), this);
    mnuKullaniciGruplariniEkle->setObjectName(QStringLiteral("mnuKullaniciGruplariniEkle"));
    if (QMenu *tools = mnuSTools ? mnuSTools->menu() : nullptr)
        tools->addAction(mnuKullaniciGruplariniEkle);
    tov::ui::connectGuarded(mnuKullaniciGruplariniEkle, &QAction::triggered, this, [this] { KullaniciGruplariniEkleClick(); });
}

void TFReportUserRights::FormCreate()
{
    TFStdDev::FormCreate();
    if (tov::core::FSDM)
        tDBG->setConnection(&tov::core::FSDM->DBSetup);
}

void TFReportUserRights::FormShow()
{
    TFStdDev::FormShow();
    const QString filter = tDBG->eFilter;
    if (filter.contains(QStringLiteral("REPORTID=0"), Qt::CaseInsensitive))
        currentReportId() = ReportIdOfFilter(filter);
}

void TFReportUserRights::loadLookups()
{
    groupNames_.clear();
    reportTitles_.clear();
    if (!tov::core::FSDM)
        return;
    try {
        // Every user's name is shown beside its code, but only the user groups are offered.
        QVector<tov::grid::GridView::LookupItem> groups;
        tov::db::Query users = tov::core::FSDM->DB.query(QStringLiteral("SELECT KODU, ADI, YGRUBU FROM [USER] ORDER BY ADI"));
        while (users.next()) {
            const QString code = users.value(0).toString().trimmed();
            groupNames_.insert(code.toUpper(), users.value(1).toString());
            if (users.value(2).toInt() == 1)
                groups.append({code, users.value(1).toString()});
        }
        DBG->setLookupEditor(QStringLiteral("USERGNAME"), groups, QStringLiteral("USERCODE"));
        tov::db::Query reports = tov::core::FSDM->DBSetup.query(QStringLiteral("SELECT REPORTID, TITLE FROM RT_REPORTS"));
        while (reports.next())
            reportTitles_.insert(reports.value(0).toLongLong(), reports.value(1).toString());
    } catch (const tov::ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // Without the lookups the names stay empty; the rights themselves are listed.
    }
}

void TFReportUserRights::tDBGAfterOpen()
{
    TFStdDev::tDBGAfterOpen();
    for (const char *name : {"USERGNAME", "RAPORADI"})
        if (tov::db::Field *f = tDBG->findField(QString::fromLatin1(name)))
            f->setReadOnly(true);
    loadLookups();
}

void TFReportUserRights::tDBGNewRecord()
{
    TFStdDev::tDBGNewRecord();
    if (currentReportId() > 0)
        if (tov::db::Field *id = tDBG->findField(QStringLiteral("REPORTID")))
            id->setValue(currentReportId());
    if (tov::db::Field *rights = tDBG->findField(QStringLiteral("RIGHTS")))
        rights->setValue(1);
}

void TFReportUserRights::KullaniciGruplariniEkleClick()
{
    const QString id = QString::number(currentReportId());
    tov::core::RunSql(QStringLiteral("INSERT INTO RAZEZOVURI..RT_USERRIGHTS (USERCODE,RIGHTS,REPORTID) SELECT KODU,1,") + id +
                      QStringLiteral(" FROM [USER] WHERE ISNULL(YGRUBU,0)=1 ") +
                      QStringLiteral(" AND KODU NOT IN(SELECT DISTINCT ISNULL(USERCODE,'') FROM RAZEZOVURI..RT_USERRIGHTS WHERE REPORTID=") + id +
                      u')');
    tDBG->CloseOpen();
}

void RegisterReportToolForms()
{
    tov::stdforms::RegisterFormClass(tov::stdforms::formClass<TFReportUserRights>(QStringLiteral("TFReportUserRights")));
}

} // namespace tov::reporttool
