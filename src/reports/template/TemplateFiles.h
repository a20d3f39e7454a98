#pragma once
// Text-template report files: the four kinds, where they live under the program folder, the
// output type numbers, reading a file (UTF-8, or CP1254 from older installations) and the names
// that carry a rule of their own.
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tov::reports {

// A template file that cannot be used: missing, unreadable, not text, or malformed.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

enum class TemplateKind {
    QueryReport,  // .RPR: SQL, output type, template
    PerRecord,    // .SBL: as .RPR, printed once per row
    ListLayout,   // .LST: template only
    RecordForm,   // .RPF: template only
    Other,
};

// The kind by the name's extension (any case).
TemplateKind templateKind(const QString &fileName);
// The rules "name contains .RPF" / ".LST" / ".RPR" compare the upper-cased name.
bool nameContains(const QString &fileName, const char *part);

// Output type numbers of line 2 of a query report.
namespace OutputType {
enum : int {
    Screen = 0,        // screen I: the text report window
    ScreenBanded = 1,  // screen II: a banded layout generated from the template
    Excel = 2,
    File = 3,
    ChartOrEdit = 4,   // chart of the query; for list layouts, edit the template
    Xml = 5,
    FastReport = 6,
    FastReportOrExcel = 7, // as 6; as 2 when the layout file does not exist
    Printer = 9,
};
}
// 7 without its layout file reads as 2.
int effectiveOutputType(int type, bool layoutFileExists);

// Line 2 of a query report: blanks removed, a whole number; nothing when it does not read.
std::optional<int> readOutputTypeLine(const QString &line);

// The three parts of a .RPR/.SBL. A second line that is not a number stays in the template and
// `outputType` is empty.
struct QueryReportFile {
    QString sql;
    std::optional<int> outputType;
    QStringList templateLines;
};
QueryReportFile splitQueryReport(const QStringList &lines);

// Decodes a template file's bytes: UTF-8 when valid, else CP1254. Throws TemplateError for
// bytes that are not text (NUL or other control bytes outside tab, CR, LF, FF, ESC, SI, SO).
QStringList decodeTemplateText(const QByteArray &bytes, const QString &fileNameForMessages);
// Reads a template file; a missing file is "<path> Form Dosyasi Bulunamadi".
QStringList readTemplateFile(const QString &path);
// Writes lines as UTF-8 text (CR LF), all or nothing. Throws TemplateError.
void writeTemplateFile(const QString &path, const QStringList &lines);

// Folders and names under the program folder.
QString templateFolder();                                      // "<program>/TSR/"
QString templatePath(const QString &templateName);             // relative to TSR, sub-folders allowed, any case
QString queryReportFolder(const QString &languageCode, bool foreignLanguage); // "RPR" or "RPR_<lang>"
// The .RPR to read: "RprSS/<name>" when it exists (server mode), else the report folder's.
QString queryReportPath(const QString &reportName, const QString &reportFolder);
QString listLayoutName(const QString &formName);   // first 8 letters + ".Lst"
QString recordFormName(const QString &formName);   // first 8 letters + ".Rpf"
// The banded layout of a template: its file name with ".FR3" in place of its extension.
QString bandedLayoutName(const QString &templateName);

// Names with rules of their own (compared upper-cased).
bool isTrialBalanceTemplate(const QString &fileName);   // totals only from 3-character KODU rows
bool isBalanceByDifferenceTemplate(const QString &fileName);
bool isJournalTemplate(const QString &fileName);        // contains YEVDEF
bool isFolioOrInvoiceForm(const QString &fileName);     // TCIN.RPF, FFATURA.RPF, OZFAT.RPF
bool isLongBillForm(const QString &fileName);           // ADISYON.RPF

// The starting record form: one line per field, "NAME       :        [NAME]".
QStringList defaultRecordFormLines(const QStringList &fieldNames);

// One grid column of a starting list template.
struct ListColumn {
    QString fieldName;
    QString caption;
    int pixelWidth = 0;
    bool numeric = false; // small-integer, integer, word, boolean, float, currency, BCD, auto-increment, large-integer
};
// The starting list template of a grid (heading, title, captions, dashes, detail line).
QStringList defaultListTemplateLines(const QVector<ListColumn> &columns, const QString &title,
                                     bool foreignLanguage, const QString &companyHeading);

} // namespace tov::reports
