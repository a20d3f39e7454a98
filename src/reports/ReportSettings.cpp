#include "reports/ReportSettings.h"

#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "platform/ui/Clock.h"
#include "reports/template/TemplateFiles.h"

#include <QLocale>

namespace tov::reports {

using namespace tov::core;

QString PrinterSetting(const QString &key, const QString &defaultValue)
{
    return GetComputerParam(QStringLiteral("Printer"), key, defaultValue);
}

TemplateLocale ReportLocale()
{
    const QString name = GetParam(QStringLiteral("Rapor Ciktisi"), QStringLiteral("Sayi ve Tarih Bicimi"), QStringLiteral("tr"));
    TemplateLocale locale;
    if (name.trimmed().compare(u"tr", Qt::CaseInsensitive) == 0 || name.trimmed().isEmpty())
        return locale;
    const QLocale other(name.trimmed());
    locale.decimalSeparator = other.decimalPoint().at(0);
    locale.groupSeparator = other.groupSeparator().isEmpty() ? QChar(u' ') : other.groupSeparator().at(0);
    locale.dateFormat = other.dateFormat(QLocale::ShortFormat);
    locale.timeFormat = QStringLiteral("hh:mm:ss");
    return locale;
}

tov::text::CodePage OemCodePage()
{
    const QString page = PrinterSetting(QStringLiteral("DOS Çıktı Kod Sayfası"), QStringLiteral("857")).trimmed();
    return page.endsWith(QLatin1String("1254")) ? tov::text::CodePage::Cp1254 : tov::text::CodePage::Cp857;
}

static QString charOfCode(const QString &code, const QString &fallback)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return QString(QChar(ok && n >= 0 && n < 256 ? n : fallback.toInt()));
}

EngineSettings TemplateEngineSettings(const QString &fileName)
{
    EngineSettings s;
    s.templateName = fileName;
    s.locale = ReportLocale();
    s.programDate = ProgramDate();
    s.now = tov::ui::now();
    s.userCode = FSDM ? FSDM->User : QString();
    s.titleLine1 = CurrentHotelName;
    s.titleLine2 = ReportTitleLine2;
    s.reportHeading = GetParam(QStringLiteral("Rapor Baslik"), CurrentDatabaseName, CurrentDatabaseName);
    s.reportConditions = ReportConditions;
    s.trialBalanceByDifference = TrialBalanceByDifference;
    s.showListedCount = GetComputerParam(QStringLiteral("Rapor Ciktisi"), QStringLiteral("Listelenen Kismi Yazsin"),
                                         QStringLiteral("1")) == u"1";
    s.boldByFontField = PrinterSetting(QStringLiteral("FONT Alanina Göre Koyu Yaz"), QStringLiteral("0")) == u"1";
    if (s.boldByFontField) {
        s.boldOn = QChar(27) + charOfCode(PrinterSetting(QStringLiteral("Dos Çıktısında Koyu Yazı Modu"), QStringLiteral("71")), QStringLiteral("71"));
        s.boldOff = QChar(27) + charOfCode(PrinterSetting(QStringLiteral("Dos Çıktısında Koyu Yazı Modu İptali"), QStringLiteral("72")), QStringLiteral("72"));
    }
    return s;
}

DosPageSettings DosPrintSettings()
{
    DosPageSettings s;
    s.condensed = PrinterSetting(QStringLiteral("DOS Çıktısında Dar Yazı Komutu Gönder"), QStringLiteral("1")) == u"1";
    bool ok = false;
    s.linesPerPage = PrinterSetting(QStringLiteral("DOS Çıktı Satır Sayısı"), QStringLiteral("55")).trimmed().toInt(&ok);
    if (!ok)
        s.linesPerPage = 0;
    s.finalFormFeed = PrinterSetting(QStringLiteral("Sayfa Sonu Komutu Gonder"), QStringLiteral("1")) == u"1";
    return s;
}

LongBillSettings LongBillPrintSettings()
{
    const DosPageSettings dos = DosPrintSettings();
    LongBillSettings s;
    s.condensed = dos.condensed;
    s.pageBreaks = dos.linesPerPage != 0;
    s.finalFormFeed = dos.finalFormFeed;
    bool ok = false;
    s.firstPageLines = GetParam(QStringLiteral("Adisyon Basimi"), QStringLiteral("1.Sayfada Adisyon kalemleri sayisi"),
                                QStringLiteral("40")).trimmed().toInt(&ok);
    if (!ok)
        s.firstPageLines = 40;
    s.piecesAsJobs = GetComputerParam(QStringLiteral("Adisyon"), QStringLiteral("Uzun Adisyonlari 2 sayfada bas"),
                                      QStringLiteral("1")) == u"1";
    return s;
}

} // namespace tov::reports
