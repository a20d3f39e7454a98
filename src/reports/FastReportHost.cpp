/*
 * Runs a banded report from bound data to its output. Datasets are wrapped as sources and bound to
 * the engine by name, a layout is loaded from outside or generated by Duzenle, PrepareReport turns
 * both into prepared_, and the output methods work from those pages. Datasets and layout must
 * therefore be in place before preparing. The engine calls back into the form for names, functions
 * and progress. Windows and the mail client are reached through the replaceable actions, and
 * errors of the report engine mostly end as a warning and a false result.
 */
#include "FastReportHost.h"

#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/NumberWords.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/text/ProgramFolder.h"
#include "reports/template/DosPaging.h"
#include "reports/template/TemplateFiles.h"
#include "platform/print/RawPrintJob.h"

#include <QTemporaryFile>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace tov::reports {

using namespace tov::report;
using namespace tov::core;

TFFastReport3 *TFFastReport3::FFastReport3 = nullptr;

namespace {
ReportHostActions defaults()
{
    ReportHostActions a;
    a.showPreview = [](ReportPreviewDialog &d) { d.exec(); };
    a.showDesigner = [](ReportDesigner &d) { d.exec(); };
    a.printDialog = [](QPrinter &p) {
        QPrintDialog d(&p);
        return d.exec() == QDialog::Accepted;
    };
    a.runMailClient = [](const QString &program, const QStringList &args) {
        // The program is looked up on the PATH and given its arguments as a list, so spaces or
        // quotes in a subject need no escaping. It gets 10 seconds to start and the call waits up
        // to 60 more for its end; a crash counts as -1, like a program that is not found.
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return -1;
        QProcess p;
        p.start(path, args);
        if (!p.waitForStarted(10000))
            return -1;
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    return a;
}
} // namespace

ReportHostActions &reportHostActions()
{
    // Built on first use and handed out by reference, so a caller can replace a single action and
    // leave the others; resetReportHostActions puts the defaults back.
    static ReportHostActions actions = defaults();
    return actions;
}

void resetReportHostActions() { reportHostActions() = defaults(); }

TFFastReport3::TFFastReport3(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FFastReport3"));
    setWindowTitle(QStringLiteral("Rapor"));
    qFRD.setObjectName(QStringLiteral("qFRD"));
    QFRD2.setObjectName(QStringLiteral("QFRD2"));
    QFRD3.setObjectName(QStringLiteral("QFRD3"));
    fr.setLayout(BuiltInLayout());
}

TFFastReport3::~TFFastReport3()
{
    // Covers a form destroyed by some way other than FreeForm: the global must not keep pointing
    // at it. A newer form already stored there is left alone.
    if (FFastReport3 == this)
        FFastReport3 = nullptr;
}

// Connects the engine to this form. The callbacks capture this, which holds because fr is a member
// and goes away with the form. Until this has run, USER and the system's functions are not
// answered from here.
void TFFastReport3::FormCreate()
{
    TFormML::FormCreate();
    fr.setValueCallback([this](const QString &name, QVariant *v) { return frGetValue(name, v); });
    fr.setFunctionCallback([this](const QString &name, const QVariantList &args, QVariant *r) { return frUserFunction(name, args, r); });
    fr.setBaseFolder(tov::text::programFolder()); // pictures named relative to the program folder
    // Called with the page number while preparing; returning false asks the engine to stop, which
    // PrepareReport sees as ReportCancelled.
    fr.setProgressCallback([this](int page) {
        SetStatusText(QStringLiteral("Hazırlanıyor... %1").arg(page));
        return !cancelRequested_;
    });
}

// Reuses the living form and makes a new one when there is none or the old one is on its way out.
// The record id is replaced on each call, so a reused form does not answer GETRECORDID with the
// previous record.
void TFFastReport3::PrepareForm(int ACurrentRecordId)
{
    if (!FFastReport3 || FFastReport3->isBeingFreed())
        FFastReport3 = tov::stdforms::TFormML::Create<TFFastReport3>();
    FFastReport3->CurrentRecordId = ACurrentRecordId;
}

void TFFastReport3::FreeForm()
{
    if (FFastReport3) {
        TFFastReport3 *f = FFastReport3;
        // Cleared before the release, so code that runs during it finds no form rather than a
        // dying one.
        FFastReport3 = nullptr;
        f->release();
    }
}

// Number 1 becomes the name "frDB" and 4 becomes "frDB4"; slot 0 of the arrays stays unused and
// numbers outside 1 to 7 are ignored. The form owns the source wrapper but not the dataset, so the
// caller must keep the dataset alive while it is bound.
void TFFastReport3::SetReportDataSet(int number, tov::db::DataSet *dataSet)
{
    if (number < 1 || number > 7)
        return;
    const QString name = number == 1 ? QStringLiteral("frDB") : QStringLiteral("frDB%1").arg(number);
    sets_[number] = dataSet;
    sources_[number] = dataSet ? std::make_unique<DataSetSource>(*dataSet) : nullptr;
    // Follows the assignment directly, because that destroyed the wrapper the engine was given
    // before.
    fr.bind(name, sources_[number].get());
    // The detail links hold a pointer to frDB's wrapper, which has just been replaced.
    if (number == 1)
        rebindDetails();
}

tov::db::DataSet *TFFastReport3::ReportDataSet(int number) const { return number >= 1 && number <= 7 ? sets_[number] : nullptr; }

void TFFastReport3::SetBranchDataSet(tov::db::DataSet *dataSet)
{
    branchSource_ = dataSet ? std::make_unique<DataSetSource>(*dataSet) : nullptr;
    fr.bind(QStringLiteral("Subeler"), branchSource_.get());
}

// Opens the SQL and links its rows to the current frDB source, so frDB should be bound first. The
// names used, frDB2 and frDB3, are the same ones SetReportDataSet gives to numbers 2 and 3. Other
// values of which are ignored.
void TFFastReport3::SetupDetailQuery(int which, const QString &sql, const QString &masterFields, const QString &detailFields)
{
    if (which < 1 || which > 2)
        return;
    tov::db::DataSet &q = which == 1 ? qFRD : QFRD2;
    tov::db::Connection *cn = FSDM ? static_cast<tov::db::Connection *>(&FSDM->DB) : nullptr;
    // frDB's own connection goes before the program's, so that master and detail rows come from
    // the same database. With neither there is nothing to run the SQL on.
    if (sets_[1] && sets_[1]->connection())
        cn = sets_[1]->connection();
    if (!cn)
        throw tov::report::ReportError(QStringLiteral("Detay sorgusu için bağlantı yok."));
    OpenLayoutQuery(q, *cn, sql);
    // Kept on the dataset so that rebindDetails can build the link again without the layout.
    q.setProperty("tovMasterFields", masterFields);
    q.setProperty("tovDetailFields", detailFields);
    details_[which - 1] = std::make_unique<LinkedDetailSource>(q, sources_[1].get(), masterFields, detailFields);
    fr.bind(which == 1 ? QStringLiteral("frDB2") : QStringLiteral("frDB3"), details_[which - 1].get());
}

// Builds the links anew over the new frDB wrapper. The detail queries themselves are not reopened,
// so only the linking changes. A detail that was never set up is skipped.
void TFFastReport3::rebindDetails()
{
    for (int i = 0; i < 2; ++i) {
        if (!details_[i])
            continue;
        tov::db::DataSet &q = i == 0 ? qFRD : QFRD2;
        details_[i] = std::make_unique<LinkedDetailSource>(q, sources_[1].get(), q.property("tovMasterFields").toString(),
                                                           q.property("tovDetailFields").toString());
        fr.bind(i == 0 ? QStringLiteral("frDB2") : QStringLiteral("frDB3"), details_[i].get());
    }
}

// True means the name was answered here; with false, value is left untouched. USER matches in any
// letter case, while frUserFunction compares exactly and needs its name already in upper case.
bool TFFastReport3::frGetValue(const QString &name, QVariant *value)
{
    if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0) {
        *value = FSDM ? FSDM->User : QString();
        return true;
    }
    return false;
}

// Missing arguments do no harm: args.value gives an invalid QVariant past the end, which reads as
// an empty string. The mail texts are only stored here, for MailExport to use later. An unknown
// name returns false with result unchanged.
bool TFFastReport3::frUserFunction(const QString &name, const QVariantList &args, QVariant *result)
{
    if (name == u"SETMAILEXPORTINFO") {
        MailAddress = args.value(0).toString();
        MailSubject = args.value(1).toString();
        MailText = args.value(2).toString();
        *result = QString();
    } else if (name == u"YAZIYLA") {
        *result = AmountToWords(valueToDouble(args.value(0)));
    } else if (name == u"GETRECORDID") {
        *result = CurrentRecordId;
    } else if (name == u"AKTIFDONEMYIL") {
        *result = ActivePeriodYear;
    } else if (name == u"AKTIFDONEMAY") {
        *result = ActivePeriodMonth;
    } else if (name == u"AKTIFDONEMFIRMAID") {
        *result = ActiveFirmId;
    } else if (name == u"AKTIFUSERID") {
        *result = FSDM ? FSDM->UserID : QString();
    } else if (name == u"AKTIFSUBEID") {
        *result = FSDM ? FSDM->DB.eSUBEID : QString();
    } else {
        return false;
    }
    return true;
}

void TFFastReport3::frBeginDoc(ReportPreview &preview)
{
    preview.setEditEnabled(GetParam(QStringLiteral("Rapor"), QStringLiteral("FR Rapor Görüntüleri Değiştirilebilsin"), QStringLiteral("0")) == u"1");
    if (GetParam(QStringLiteral("Raporlar"), QStringLiteral("Raporlarda Sube Grup/Master/Footer Gorunmesin"), QStringLiteral("0")) == u"1")
        for (const char *n : {"SubeFooter", "SubeMaster", "SubeHeader"}) {
            if (Band *b = fr.layout().findBand(QLatin1String(n)))
                b->visible = false;
            if (ReportObject *o = fr.layout().findObject(QLatin1String(n)))
                o->visible = false;
        }
}

// A missing template and an unreadable one both leave as ReportError, the second with its cause in
// brackets, so callers of Duzenle need to catch only that type.
QStringList TFFastReport3::DizayniOku()
{
    const QString path = TsrDir() + tov::text::safeFileName(TSRFile);
    QFile f(path);
    if (!f.exists())
        throw tov::report::ReportError(QStringLiteral("%1%2").arg(path, Translate(QStringLiteral(" Form Dosyasi Bulunamadi"))));
    try {
        return tov::reports::readTemplateFile(path);
    } catch (const std::exception &e) {
        throw tov::report::ReportError(QStringLiteral("%1%2 (%3)").arg(path, Translate(QStringLiteral(" Form Dosyasi Bulunamadi")), QString::fromUtf8(e.what())));
    }
}

// Needs TSRFile and frDB set beforehand, since the fields are worked out from the template's lines
// together with frDB. The generated layout replaces whatever the engine held. A missing template
// is thrown on to the caller, but trouble with the skeleton file is not: the built-in layout
// stands in.
void TFFastReport3::Duzenle()
{
    const QStringList lines = DizayniOku();
    ReportDataSource *frDB = sources_[1].get();
    fields_ = AlanlariBelirle(lines, frDB);
    // the skeleton: saved from the built-in layout when missing; a damaged one is not used
    Layout skeleton = BuiltInLayout();
    const QString skeletonPath = Fr3Dir() + QStringLiteral("Sablon.FR3");
    try {
        if (!QFile::exists(skeletonPath))
            skeleton.saveFile(skeletonPath);
        skeleton = Layout::loadFile(skeletonPath);
    } catch (const tov::report::ReportError &) {
        skeleton = BuiltInLayout();
    }
    GeneratorTexts texts;
    texts.userCode = FSDM ? FSDM->User : QString();
    texts.userName = FSDM ? FSDM->UserName : QString();
    texts.hotelName = FSDM ? HotelName() : CurrentHotelName;
    texts.conditions = ReportConditions;
    texts.yetkiliCaption = Translate(QStringLiteral("Yetkili:"));
    Layout generated = AlanlariYarat(skeleton, fields_, frDB, texts);
    generated.name = bandedLayoutName(TSRFile);
    fr.setLayout(generated);
    // These globals belong to one report; cleared once the layout has taken the conditions, so the
    // next report does not inherit them.
    ReportConditions.clear();
    ReportTitle.clear();
}

// Fills prepared_ for the output methods. A cancelled run ends quietly and a failed one shows its
// message; in both cases prepared_ keeps what it held, because the assignment happens only when
// prepare returns.
bool TFFastReport3::PrepareReport()
{
    // A cancel left over from an earlier run would otherwise stop this one at its first progress
    // call.
    cancelRequested_ = false;
    try {
        prepared_ = fr.prepare();
        // Shows "1 / 3" for three pages and "0 / 0" for none.
        SetStatusText(QStringLiteral("Hazır - %1 / %2").arg(prepared_.pageCount() ? 1 : 0).arg(prepared_.pageCount()));
        return true;
    } catch (const ReportCancelled &) {
        return false;
    } catch (const tov::report::ReportError &e) {
        ShowWarningMsg(e.message());
        return false;
    }
}

// Previews prepared_ as it stands and does not prepare. The engine, print dialog and edit setting
// are given to the preview before the report itself.
void TFFastReport3::ShowPrepared()
{
    ReportPreviewDialog dialog(this);
    dialog.setWindowTitle(fr.layout().name.isEmpty() ? QStringLiteral("Önizleme") : fr.layout().name);
    frBeginDoc(*dialog.preview());
    dialog.preview()->setEngine(&fr);
    dialog.preview()->setPrintDialog(reportHostActions().printDialog);
    dialog.preview()->setReport(prepared_);
    QObject::connect(dialog.preview(), &ReportPreview::editRequested, &dialog, [this, &dialog] {
        // Ends the preview before the designer opens. With no current report file the designer
        // starts without a file name.
        dialog.accept();
        DesignReport(CurrentReportFile.isEmpty() ? QString() : Fr3Dir() + tov::text::safeFileName(CurrentReportFile));
    });
    reportHostActions().showPreview(dialog);
}

void TFFastReport3::ShowReport()
{
    if (PrepareReport())
        ShowPrepared();
}

// False covers three cases: no pages, a dialog the user cancelled, and a print error, of which
// only the last is shown. Without the dialog the job goes to the system's default printer.
bool TFFastReport3::PrintPrepared(bool withDialog)
{
    if (prepared_.pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (withDialog && !reportHostActions().printDialog(printer))
        return false;
    try {
        printReport(prepared_, printer);
    } catch (const tov::report::ReportError &e) {
        ShowWarningMsg(e.message());
        return false;
    }
    return true;
}

void TFFastReport3::ExportPrepared(const QString &path)
{
    // A preview that is never shown serves as the exporter, so the file comes from the same code
    // as an export from the preview window.
    ReportPreview exporter;
    exporter.setReport(prepared_);
    exporter.exportTo(path);
}

void TFFastReport3::DesignReport(const QString &fileName)
{
    ReportDesigner designer(fr, this);
    designer.setObjectName(QStringLiteral("frxDesigner1"));
    designer.setFolder(Fr3Dir());
    if (!fileName.isEmpty())
        designer.setFileName(fileName);
    reportHostActions().showDesigner(designer);
}

// Uses the pages already prepared and prepares only when there are none. In the three mail fields
// "." means not set, which differs from an empty text: an empty subject is taken as given, while
// "." brings in the default one.
bool TFFastReport3::MailExport()
{
    if (prepared_.pageCount() == 0 && !PrepareReport())
        return false;
    // the recipient: the address given, else the EMAIL field of frDB's and then frDB2's rows
    QString to = MailAddress != u"." ? MailAddress : QString();
    for (int n : {1, 2})
        if (to.isEmpty() && sets_[n])
            if (tov::db::Field *f = sets_[n]->findField(QStringLiteral("EMAIL")))
                to = f->asString();
    // The last resort; when this is empty too, the mail client is started without a recipient.
    if (to.isEmpty() && FSDM)
        to = FSDM->RaporuMaileEmailAt;
    const QString standard = GetParam(QStringLiteral("EMail Export"), QStringLiteral("Standart Konu Bilgisi"), QString());
    QString subject = MailSubject != u"." ? MailSubject : QStringLiteral("Tovarin %1 Çıktısı").arg(CurrentReportFile);
    // The standard subject from the parameters wins even over one the report set itself.
    if (!standard.isEmpty())
        subject = standard;
    const QString body = MailText != u"." ? MailText : QString();
    // completeBaseName drops only the last extension: "Fatura.fr3" gives "Fatura.pdf" and
    // "A.B.fr3" gives "A.B.pdf".
    const QString file = ExportDir() + tov::text::safeFileName(
                             (CurrentReportFile.isEmpty() ? QStringLiteral("Rapor") : QFileInfo(CurrentReportFile).completeBaseName()) + QStringLiteral(".pdf"));
    try {
        writePdf(prepared_, file);
    } catch (const tov::report::ReportError &e) {
        ShowWarningMsg(e.message());
        return false;
    }
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    args << QStringLiteral("--attach") << file;
    if (!to.isEmpty())
        args << QStringLiteral("--") << to;
    const int result = reportHostActions().runMailClient(QStringLiteral("xdg-email"), args);
    // Reset whether or not the client succeeded, so that the next report does not go out with this
    // one's recipient or text.
    MailText = MailAddress = MailSubject = QStringLiteral(".");
    if (result != 0) {
        ShowWarningMsg(QStringLiteral("Error sending mail (%1).").arg(result));
        return false;
    }
    return true;
}

bool TFFastReport3::PrintDotMatrix(const QString &printerName)
{
    if (prepared_.pageCount() == 0 && !PrepareReport())
        return false;
    const QString text = renderText(prepared_);
    // Text that ends in a line break splits into one empty string too many: "a", "b" and "" for
    // two lines. Dropping it avoids an extra blank line on paper.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QTemporaryFile file;
    if (!file.open()) {
        ShowWarningMsg(QStringLiteral("Geçici dosya açılamadı: %1").arg(file.errorString()));
        return false;
    }
    file.write(encodeDosLines(lines, tov::text::CodePage::Cp857));
    // Closing flushes the bytes to disk before the job reads the file by its name. The file object
    // must stay in scope until Print returns, because its destructor deletes the file.
    file.close();
    tov::print::TTranPrn job;
    job.FileName = file.fileName();
    job.PrinterName = printerName;
    job.DocumentName = fr.layout().name;
    job.DefaultMessage = false;
    if (!job.Print()) {
        ShowWarningMsg(QStringLiteral("Yazıcı raporu kabul etmedi: %1 (%2)").arg(printerName, job.lastError()));
        return false;
    }
    return true;
}

} // namespace tov::reports
