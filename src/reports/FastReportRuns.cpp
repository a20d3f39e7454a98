/*
 * Carries a report from its name to the screen, printer, mail or a file. A run fetches a localized
 * or newer layout where configured, checks the user's right, takes a host form, binds the
 * datasets, loads the layout, fills its well-known objects and then prepares and outputs it. The
 * order matters, as detail queries need frDB and the layout, and object texts must be set before
 * preparing. The runs share the global host form and the global conditions and title, so scope
 * objects tidy these up on early returns and exceptions too.
 */
#include "FastReportRuns.h"

#include "reports/FastReportHost.h"
#include "reports/ReportChoosers.h"
#include "reports/TextReports.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Rights.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "StdForms/FormOpeners.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportRender.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <memory>

namespace tov::reports {

using namespace tov::core;
using namespace tov::report;

namespace {

OutputQuestion &questionSlot()
{
    static OutputQuestion q;
    return q;
}

// The answer is one of the frs codes the run functions compare with. A function set through
// SetOutputQuestion stands in for the form, which lets a run go through without a window.
int askOutput()
{
    if (questionSlot())
        return questionSlot()();
    QWidget *form = nullptr;
    return tov::stdforms::OpenFormChecked(tov::stdforms::formClass<TFRSor>(QStringLiteral("TFRSor")), form, 0, 0);
}

// The file name a layout name may take on disk: bare, never a path.
QString layoutFile(const QString &name)
{
    // Only the part before the first ';' names the file: "Fatura.fr3;2" becomes "Fatura.fr3".
    QString n = name.section(QLatin1Char(';'), 0, 0);
    return tov::text::safeFileName(n);
}

// The check applies only when the parameter is "1"; by default it is off. There is no return
// value, so a refusal relies on StopWithError not coming back. Without FSDM the right is looked up
// for an empty user group.
void checkListRight(const QString &ReportName)
{
    if (GetParam(QStringLiteral("Raporlar"), QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("0")) == u"1"
        && !HasListRight(FSDM ? FSDM->UserG : QString(), ReportName))
        StopWithError(QStringLiteral("%1 raporunu almaya yetkili degilsiniz.").arg(ReportName));
}

// Opens the branch table for frDB6 (or Subeler) when the caller gives none.
std::unique_ptr<tov::db::DataSet> branchTable()
{
    // Null here simply leaves the branch names unbound. The caller owns the table and must hold it
    // while the report runs, since the host keeps only a plain pointer.
    if (!FSDM || !FSDM->DB.isOpen())
        return nullptr;
    auto t = std::make_unique<tov::db::DataSet>();
    t->setConnection(&FSDM->DB);
    t->setReadsOnly(true);
    t->setCommandText(QStringLiteral("SELECT * FROM SUBELER"));
    try {
        t->open();
    } catch (const std::exception &) {
        return nullptr; // a database without branches: the layouts that name them say so themselves
    }
    return t;
}

// Sets up the detail queries a layout carries in its variables SQLD and SQLD2. Both share one
// MFIELD and DFIELD. Call it after the layout is loaded and frDB is bound, because the link and
// the connection are taken from frDB.
void setupLayoutDetails(TFFastReport3 &host)
{
    Layout &l = host.fr.layout();
    const QString mfield = l.variable(QStringLiteral("MFIELD")), dfield = l.variable(QStringLiteral("DFIELD"));
    for (int which : {1, 2}) {
        const QString sql = l.variable(which == 1 ? QStringLiteral("SQLD") : QStringLiteral("SQLD2"));
        // Presence decides, not content: a layout without the variable is skipped silently, and
        // only one that has it is asked for its link fields.
        if (!l.hasVariable(which == 1 ? QStringLiteral("SQLD") : QStringLiteral("SQLD2")))
            continue;
        // A missing field name is only reported; the setup goes on with the empty name.
        if (mfield.isEmpty())
            ShowInfo(QStringLiteral("Detay SQL İçin Master Field Tanımlayınız : MFIELD ?"));
        if (dfield.isEmpty())
            ShowInfo(QStringLiteral("Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?"));
        host.SetupDetailQuery(which, sql, mfield, dfield);
    }
}

// A layout that fails to load stops the run with the reason.
void loadLayoutOrStop(TFFastReport3 &host, const QString &path)
{
    try {
        host.fr.setLayout(Layout::loadFile(path));
    } catch (const tov::report::ReportError &e) {
        StopWithError(e.message());
    }
}

// A missing layout: an empty one is saved under the name and loaded.
void createAndDesign(TFFastReport3 &host, const QString &path)
{
    // Saved first and read back, so the host holds just what is on disk under that name. An error
    // here goes to the caller as it is, unlike in loadLayoutOrStop.
    Layout::empty().saveFile(path);
    host.fr.setLayout(Layout::loadFile(path));
}

bool designWithPassword(TFFastReport3 &host, const QString &file)
{
    if (!AskPassword(QStringLiteral("FR Rapor Tasarım")))
        StopWithError(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    host.DesignReport(file);
    return true;
}

// Gives the host back when a run ends by any path. With own false, the form belongs to someone
// else and both it and the global are left alone.
struct HostScope {
    TFFastReport3 *host;
    bool own;
    ~HostScope()
    {
        if (own && host)
            host->release();
        // After the release the pointer is only compared, never followed. A global that meanwhile
        // points at another form is kept.
        if (TFFastReport3::FFastReport3 == host && own)
            TFFastReport3::FFastReport3 = nullptr;
    }
};

} // namespace

void SetOutputQuestion(OutputQuestion question) { questionSlot() = std::move(question); }

// Gives a foreign-language user a layout copy of their own. For FolderBase "FR3" and language code
// "DE" the target folder is "FR3_de"; the source is the copy in "FR3_en" if there is one, else the
// one in "FR3". A target that exists is never overwritten, so changes made to it survive.
void LocalizeReportFile(const QString &FileName, const QString &FolderBase)
{
    if (!ForeignLanguage)
        return;
    const QString file = layoutFile(FileName);
    const QString lang = LanguageCode.toLower();
    const QString target = tov::text::appSubDir(FolderBase + QLatin1Char('_') + lang) + file;
    if (QFile::exists(target))
        return;
    QString source = tov::text::programFolder() + FolderBase + QLatin1Char('/') + file;
    if (lang != u"en") {
        const QString en = tov::text::programFolder() + FolderBase + QStringLiteral("_en/") + file;
        if (QFile::exists(en))
            source = en;
    }
    if (QFile::exists(source))
        QFile::copy(source, target);
}

// True only when a file was fetched and its version recorded. Switched off, no server named,
// already current and failed download all give false, and callers then carry on with the local
// file.
bool UpdateReportFromFtp(const QString &FileName, QString FolderName, const QString &Version)
{
    if (GetParam(QStringLiteral("ftp"), QStringLiteral("Raporlari Otomatik ftp sitesinden guncelle"), QStringLiteral("1")) == u"0")
        return false;
    // Without an update server there is nothing to ask: quietly no update.
    if (GetParam(QStringLiteral("ftp params"), QStringLiteral("host II"), QString()).trimmed().isEmpty())
        return false;
    // Both kinds of slash count as an ending, and backslashes are turned afterwards, so "FR3" and
    // "FR3\" both become "FR3/".
    if (!FolderName.endsWith(QLatin1Char('/')) && !FolderName.endsWith(QLatin1Char('\\')))
        FolderName += QLatin1Char('/');
    FolderName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = layoutFile(FileName);
    const QString local = tov::text::programFolder() + FolderName + file;
    const bool missing = !QFile::exists(local);
    // Version is also the default for the lookup, so a file on disk without a version row counts
    // as current. A missing file is fetched whatever the row says.
    if (!missing && GetParam(QStringLiteral("Rapor Versiyon"), file, Version) == Version)
        return false;
    const ReportFtpTransfer download = ReportFtpDownload();
    bool ok = false;
    try {
        ok = download(FolderName + file, FolderName);
    } catch (const tov::ui::SilentAbort &) {
        // Passed on to the caller instead of being logged as a failed download.
        throw;
    } catch (const std::exception &e) {
        WriteErrorLog(QStringLiteral("%1 indirilemedi: %2").arg(FolderName + file, QString::fromUtf8(e.what())));
    }
    if (!ok || !QFile::exists(local))
        return false; // the version row stays as it was
    SetParam(QStringLiteral("Rapor Versiyon"), file, Version);
    return true;
}

// Splits at the last dot and upper-cases both parts: "a.b.tsr" with ".fr3" gives "A.B.FR3". A name
// without a dot gets no extension at all, so "fatura" gives "FATURA".
void ReportFileBaseName(const QString &Name, const QString &Ext, QString &Result)
{
    const int dot = int(Name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) {
        Result = Name.toUpper();
        return;
    }
    Result = Name.left(dot).toUpper() + Ext.toUpper();
}

// Writes logo, hotel name, titles and user into objects the layout may have under fixed names;
// absent names are skipped. It changes the loaded layout in memory, so it belongs after loading
// and before preparing. Export fills fewer objects than the other two kinds.
void FillNamedObjects(TFFastReport3 &host, NamedObjects which)
{
    Layout &l = host.fr.layout();
    const bool exporting = which == NamedObjects::Export;
    auto find = [&](const char *name, bool firstPage = false) -> ReportObject * {
        // With firstPage set, only the bands of the first page are searched, so an object of the
        // same name on a later page is not touched.
        if (!firstPage)
            return l.findObject(QLatin1String(name));
        if (l.pages.empty())
            return nullptr;
        for (Band &b : l.pages.front().bands)
            if (ReportObject *o = b.findObject(QLatin1String(name)))
                return o;
        return nullptr;
    };
    const QString logo = tov::text::programFolder() + QStringLiteral("LOGO/LOGO.JPG");
    if (QFile::exists(logo)) {
        QStringList names{QStringLiteral("Picture1")};
        if (!exporting)
            names << QStringLiteral("PictureLogo") << QStringLiteral("PictureLogo2");
        if (which == NamedObjects::FileRun)
            names << QStringLiteral("Logo");
        // The kind is checked because a layout may use one of these names for something other than
        // a picture.
        for (const QString &n : names)
            if (ReportObject *o = find(n.toLatin1().constData(), exporting); o && o->kind == ObjectKind::Picture) {
                o->pictureFile = logo;
                // Embedded data is dropped, leaving the logo file as the object's only picture.
                o->pictureData.clear();
            }
    }
    if (ReportObject *o = find("Unvan1", exporting))
        o->text = FSDM ? HotelName() : CurrentHotelName;
    if (ReportObject *o = find("Unvan2", exporting))
        o->text = ReportTitleLine2;
    // With no conditions or title set, the text designed into the layout stays.
    if (!ReportConditions.isEmpty())
        if (ReportObject *o = find("Kosullar"))
            o->text = ReportConditions;
    if (!ReportTitle.isEmpty())
        if (ReportObject *o = find("Baslik"))
            o->text = ReportTitle;
    // The period goes into objects as text and into layout variables as well, so a layout can use
    // either. Exports get neither.
    if (ModuleNo == 128 && !exporting) {
        if (ReportObject *o = find("AKTIFDONEMAY"))
            o->text = QString::number(ActivePeriodMonth);
        if (ReportObject *o = find("AKTIFDONEMYIL"))
            o->text = QString::number(ActivePeriodYear);
        l.setVariable(QStringLiteral("AKTIFFIRMAID"), QString::number(ActiveFirmId));
        l.setVariable(QStringLiteral("AKTIFDONEMAY"), QString::number(ActivePeriodMonth));
        l.setVariable(QStringLiteral("AKTIFDONEMYIL"), QString::number(ActivePeriodYear));
    }
    const QString user = FSDM ? FSDM->UserName : QString();
    // An export fills only YetkiliAdi; the other two keep their designed text.
    if (!user.isEmpty())
        for (const char *n : {"YetkiliAdi", "Yetkili", "Yetkili2"})
            if (ReportObject *o = find(n); o && (!exporting || QLatin1String(n) == QLatin1String("YetkiliAdi")))
                o->text = user;
}

// Runs a layout over one dataset, which becomes frDB. It always takes a fresh host and makes it
// the global one. The user can be asked twice: whether to create a missing layout, and where the
// output should go.
void RunFastReportFile(const QString &ReportName, tov::db::DataSet *DataSet)
{
    LocalizeReportFile(ReportName, QStringLiteral("FR3"));
    UpdateReportFromFtp(ReportName, Fr3Folder, QStringLiteral("1.0"));
    checkListRight(ReportName);
    auto *host = tov::stdforms::TFormML::Create<TFFastReport3>();
    TFFastReport3::FFastReport3 = host;
    HostScope scope{host, true};
    // Runs on each way out, including a cancelled question: the caller's dataset gets its controls
    // back, and the conditions and title do not leak into the next report.
    struct Cleanup {
        tov::db::DataSet *ds;
        ~Cleanup()
        {
            if (ds)
                ds->enableControls();
            ReportConditions.clear();
            ReportTitle.clear();
        }
    } cleanup{DataSet};
    host->SetReportDataSet(1, DataSet);
    auto branches = branchTable();
    const QString path = Fr3Dir() + layoutFile(ReportName);
    if (!QFile::exists(path)) {
        if (!AskConfirm(QStringLiteral("FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? ")))
            return;
        createAndDesign(*host, path);
        ShowInfo(QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
        host->DesignReport(path);
        return;
    }
    loadLayoutOrStop(*host, path);
    // Has to follow both the binding of frDB and the loading of the layout, which supplies the
    // SQL.
    try {
        setupLayoutDetails(*host);
    } catch (const tov::report::ReportError &e) {
        StopWithError(e.message());
    }
    CurrentReportFile = ReportName;
    // The output question is skipped while a window named FFilitre exists, and is put only to
    // users of level 6 and above. Others go straight to the preview.
    bool askFilter = true;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"FFilitre")
            askFilter = false;
    if (askFilter && UserLevel >= 6) {
        const int answer = askOutput();
        if (answer == frsVazgec)
            return;
        if (answer == frsDizayn) {
            designWithPassword(*host, path);
            return;
        }
    }
    // Comes after the design choice on purpose: the designer opened above works on the layout as
    // loaded, without this hotel's logo, names or conditions in it.
    FillNamedObjects(*host, NamedObjects::FileRun);
    if (branches)
        host->SetReportDataSet(6, branches.get());
    // The same table answers to frDB6 and to Subeler; a null pointer unbinds Subeler.
    host->SetBranchDataSet(branches.get());
    host->ShowReport();
}

// Opens the designer with the data bound, without preparing or showing a report. A missing layout
// is created without asking, unlike in RunFastReportFile. The detail queries are set up first, so
// the designer starts with them bound.
void DesignFastReportFile(const QString &ReportName, tov::db::DataSet *DataSet)
{
    checkListRight(ReportName);
    auto *host = tov::stdforms::TFormML::Create<TFFastReport3>();
    TFFastReport3::FFastReport3 = host;
    HostScope scope{host, true};
    struct Cleanup {
        ~Cleanup()
        {
            ReportConditions.clear();
            ReportTitle.clear();
        }
    } cleanup;
    host->SetReportDataSet(1, DataSet);
    const QString path = Fr3Dir() + layoutFile(ReportName);
    if (QFile::exists(path)) {
        loadLayoutOrStop(*host, path);
    } else {
        createAndDesign(*host, path);
        ShowInfo(QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
    }
    try {
        setupLayoutDetails(*host);
    } catch (const tov::report::ReportError &e) {
        StopWithError(e.message());
    }
    host->DesignReport(path);
}

// Runs a layout over up to six datasets given by a form. Layout, question and preparation happen
// once, and the output is then chosen from the flags and the answer.
void RunFastReportForm(const QString &ReportName, tov::db::DataSet *DataSet1, tov::db::DataSet *DataSet2, tov::db::DataSet *DataSet3,
                       tov::db::DataSet *DataSet4, tov::db::DataSet *DataSet5, tov::db::DataSet *DataSet6, bool PrintDirect, bool SendMail)
{
    LocalizeReportFile(ReportName, QStringLiteral("FR3"));
    UpdateReportFromFtp(ReportName, Fr3Folder, QStringLiteral("1.0"));
    checkListRight(ReportName);
    const bool existing = TFFastReport3::FFastReport3 != nullptr;
    // A form left by PrepareForm is taken over together with its record id.
    TFFastReport3 *host = existing ? TFFastReport3::FFastReport3 : tov::stdforms::TFormML::Create<TFFastReport3>();
    if (!existing)
        TFFastReport3::FFastReport3 = host;
    // Released at the end even when it was taken over, so a form prepared earlier serves one run.
    HostScope scope{host, true};
    tov::db::DataSet *sets[] = {DataSet1, DataSet2, DataSet3, DataSet4, DataSet5};
    // Null datasets are skipped, not unbound, so what was bound to a taken-over form stays. Slot 6
    // below is set in any case, with the branch table when the caller gives nothing.
    for (int i = 0; i < 5; ++i)
        if (sets[i])
            host->SetReportDataSet(i + 1, sets[i]);
    auto branches = DataSet6 ? nullptr : branchTable();
    host->SetReportDataSet(6, DataSet6 ? DataSet6 : branches.get());
    host->SetBranchDataSet(DataSet6 ? DataSet6 : branches.get());
    const QString path = Fr3Dir() + layoutFile(ReportName);
    if (!QFile::exists(path)) {
        createAndDesign(*host, path);
        host->DesignReport(path);
        return;
    }
    loadLayoutOrStop(*host, path);
    CurrentReportFile = ReportName;
    int answer = frsEkran;
    // Direct printing never asks, and neither does a user of level 5 or below; the answer then
    // stays frsEkran, which leads to the preview unless a flag says otherwise.
    if (!PrintDirect && UserLevel > 5) {
        answer = askOutput();
        if (answer == frsVazgec)
            return;
        if (answer == frsDizayn) {
            designWithPassword(*host, path);
            return;
        }
    }
    try {
        FillNamedObjects(*host, NamedObjects::FormRun);
    } catch (const std::exception &) {
        // the named objects are a courtesy: a layout that lacks or misuses them still runs
    }
    if (!host->PrepareReport())
        return;
    // Mail goes before printing when both are requested. Printing still shows the printer dialog,
    // even with PrintDirect. The three outputs share the pages just prepared, so the report is not
    // prepared again.
    if (SendMail || answer == frsMail)
        host->MailExport();
    else if (PrintDirect || answer == frsYazdir)
        host->PrintPrepared(true);
    else
        host->ShowPrepared();
}

// Writes a report straight to a file in the folder "Export". Load and preparation failures reach
// the caller as ReportError. Only the exact text "HTML" gives HTML; any other type, "html"
// included, gives a PDF.
void FRExport(const QString &FRName, const QString &FlName, const QString &ExportType, tov::db::DataSet *tFR, tov::db::DataSet *tFR2,
              tov::db::DataSet *tFR3)
{
    const QString folder = tov::text::appSubDir(QStringLiteral("Export"));
    const bool existing = TFFastReport3::FFastReport3 != nullptr;
    TFFastReport3 *host = existing ? TFFastReport3::FFastReport3 : tov::stdforms::TFormML::Create<TFFastReport3>();
    // Unlike the runs above, a form that was already there is only borrowed and lives on after the
    // export.
    HostScope scope{host, !existing};
    host->SetReportDataSet(1, tFR);
    host->SetReportDataSet(2, tFR2);
    host->SetReportDataSet(3, tFR3);
    auto branches = branchTable();
    host->SetReportDataSet(6, branches.get());
    host->fr.setLayout(Layout::loadFile(tov::text::programFolder() + QStringLiteral("FR3/") + layoutFile(FRName)));
    try {
        FillNamedObjects(*host, NamedObjects::Export);
    } catch (const std::exception &) {
    }
    // Must come between loading and preparing, as the pages are laid out with this height.
    host->fr.layout().setFirstPageHeight(100000);
    if (!host->PrepareReport())
        throw tov::report::ReportError(QStringLiteral("%1 hazırlanamadı.").arg(FRName));
    const QString target = folder + tov::text::safeFileName(FlName);
    if (ExportType == u"HTML")
        writeHtml(host->Prepared(), target);
    else
        writePdf(host->Prepared(), target);
}

// Generates a layout from a text template and previews it. frDB and TSRFile have to be set before
// Duzenle, which reads both. A template error stops the run with its message.
void RunTemplateAsBandedReport(const QString &templateName, tov::db::DataSet *rows, int currentRecordId)
{
    TFFastReport3::PrepareForm(currentRecordId);
    TFFastReport3 *host = TFFastReport3::FFastReport3;
    HostScope scope{host, true};
    host->SetReportDataSet(1, rows);
    host->TSRFile = templateName;
    try {
        host->Duzenle();
    } catch (const tov::report::ReportError &e) {
        StopWithError(e.message());
    }
    // The generated layout's name becomes the current report, which the preview's edit command and
    // the mail export take their file names from.
    CurrentReportFile = host->fr.layout().name;
    host->ShowReport();
}

// Fills the bandedScreen hook, so it has to run before that hook is used. Calling it again just
// stores the same handler. The record id is left at its default on this path.
void RegisterBandedReportHosts()
{
    reportHosts().bandedScreen = [](const QString &fileName, tov::db::DataSet *header) { RunTemplateAsBandedReport(fileName, header); };
}

} // namespace tov::reports
