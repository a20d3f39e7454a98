#pragma once
// A report of the report tool: one row of RT_REPORTS in memory. It holds the report's SQL, its
// grid, banded-report, page and pivot designs, five saved views, its identifiers, the module it
// belongs to and the two connections it works with:
// - Cnn, the data connection: the report's own SQL, its lookup datasets and its filter run on it;
// - CnnList, the list connection: loading and saving read and write RT_REPORTS through it, in
//   the database FDBName names ("RAZEZOVURI" by default, "STD_REPORTS" for the central
//   repository). Every statement names the table with its database ("<db>..RT_REPORTS").
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>
#include <array>
#include <memory>
#include <vector>

namespace tov::db {
class DataSetModel;
}
namespace tov::report {
class ReportDataSource;
class ReportEngine;
class ReportPreview;
} // namespace tov::report

namespace tov::reporttool {

// The output form of a report, stored as its ordinal in DEFAULTFORMAT.
enum class TTovReportTypes {
    ttovRTGrid = 0,
    ttovRTGridPre = 1,
    ttovRTCustom = 2,
    ttovRTDynLaser = 3,
    ttovRTDynDotMatrix = 4,
    ttovRTExcel = 5,
    ttovRTPivot = 6,
};
// The caption of an output form in the filter form ("&1- Liste (Grid)" ...); empty for the pivot.
QString ReportTypeCaption(TTovReportTypes type);
// An ordinal read from the database; anything outside the enumeration is the grid.
TTovReportTypes ReportTypeFromOrdinal(int ordinal);

// One summary of a report grid column.
struct TTovGridSumItem {
    QString ColumnName; // the component name of the grid column (ColumnComponentName)
    QString Format;     // display format of the summary
    int Kind = 0;       // 0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average
    int Position = 0;   // 0 footer, 1 group footer, 2 group row

    static TTovGridSumItem CreateItem(const QString &AColumnName, const QString &AFormat, int AKind, int APosition);
    bool operator==(const TTovGridSumItem &) const = default;
};

// What the report tool needs of a filter frame: the SQL condition its controls compose. The
// filter frame implements it.
class ReportFilterFrame {
public:
    virtual ~ReportFilterFrame() = default;
    virtual QString GetWhere() = 0;
};

// The name under which the report query is bound in banded reports.
inline const QString MasterDataSetName = QStringLiteral("MasterDataSet");
// Design streams shorter than this count as empty.
inline constexpr int MinDesignBytes = 10;

// The central report repository's connection string: the program's central database setting
// (CentralConnectionString). Throws std::runtime_error with the user's message when it is not set.
QString CentralReportConnectionString();
// Whether the settings name a central report repository at all (a station may have none).
bool CentralReportConnectionSet();

class TTovReportDesigner {
public:
    TTovReportDesigner();
    ~TTovReportDesigner();
    TTovReportDesigner(const TTovReportDesigner &) = delete;
    TTovReportDesigner &operator=(const TTovReportDesigner &) = delete;

    // A new, unsaved definition with a new id.
    static std::unique_ptr<TTovReportDesigner> CreateNewReport(int AAktif_Modul, const QString &AReportTitle,
                                                              const QString &AMasterGuid = {});
    // Imports a text-template report file (".RPR") as a new definition; an empty file name asks
    // for one in the folder "RPR". Nothing imported: null. Throws on a file it cannot read.
    static std::unique_ptr<TTovReportDesigner> CreateNewReportFromRprFile(int AAktif_Modul, const QString &AFileName,
                                                                         const QString &AMasterGuid = {});
    // The report whose RPRNAME is ARprName, loaded; null when there is none.
    static std::unique_ptr<TTovReportDesigner> GetByRprName(int AAktif_Modul, tov::db::Connection &ADB,
                                                           const QString &ARprName, const QString &ADBName,
                                                           bool AForPreview);
    // Creates RT_USERRIGHTS and RT_REPORTS on the connection; an existing table is an error.
    static void DBBakim(tov::db::Connection &Cnn);

    // Loads the row of the GUID (text form). Failures are shown in a message box and end the
    // load where it is.
    void LoadReport(const QString &AReportId, bool AForPreview);
    // Stores the definition (inserts when new). Throws std::runtime_error for a definition
    // without module or whose row is gone; database errors pass to the caller.
    void SaveReport();
    // Uploads the definition into the central repository after the upload code was given.
    void SaveReportToPirvoServer();
    bool isThereServerCopy();

    // ReportSql with the BUGUN macro replaced by the program date's subquery.
    QString GetSql() const;
    bool isNew() const { return FNew; }
    bool isDesigned() const { return FDesigned; }
    void SetDesigned(bool AValue) { FDesigned = AValue; }
    void SetReportSql(const QString &Value);
    void CopyFrom(const TTovReportDesigner &Source);

    // The query "Q_" + AName and data source "DS_" + AName of the definition, found or made.
    void CreateDataset(tov::db::DataSet *&Q, tov::db::DataSetModel *&DS, const QString &AName);
    tov::db::DataSet *FindDataSetByName(const QString &AName) const;
    void FreeAllDatasets();

    // The banded report of the definition (made on first use) with FastReportDesign loaded.
    void LoadFRDesign(tov::report::ReportEngine &frx);
    void PreviewAsFastReport();
    void SetFrxPreviewObject(tov::report::ReportPreview *Preview);
    tov::report::ReportEngine &frx();
    void PrepareAdoQuery();

    // ---- properties ----
    bool New() const { return FNew; }
    void setNew(bool value) { FNew = value; }
    const QUuid &ReportId() const { return FReportId; }
    void setReportId(const QUuid &id) { FReportId = id; }
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as stored in GUID.
    QString ReportIdText() const { return GuidText(FReportId); }
    const QUuid &MasterGuid() const { return FMasterGuid; }
    void setMasterGuid(const QUuid &guid);
    const QString &ReportCaption() const { return FReportCaption; }
    void setReportCaption(const QString &value);
    const QString &ReportDescription() const { return FReportDescription; }
    void setReportDescription(const QString &value);
    TTovReportTypes DefaultReportType() const { return FDefaultReportType; }
    void setDefaultReportType(TTovReportTypes value);
    const QString &KeyFields() const { return FKeyFields; }
    void setKeyFields(const QString &value);
    QStringList &ReportSql() { return FReportSql; }
    const QStringList &ReportSql() const { return FReportSql; }
    QString ReportSqlText() const { return FReportSql.join(u'\n'); }
    QByteArray &GridDesign() { return FGridDesign; }
    const QByteArray &GridDesign() const { return FGridDesign; }
    QByteArray &PreviewDesign() { return FPreviewDesign; }
    const QByteArray &PreviewDesign() const { return FPreviewDesign; }
    const QString &GridStyleName() const { return FGridStyleName; }
    void setGridStyleName(const QString &value);
    const QString &RprName() const { return FRprName; }
    void setRprName(const QString &value) { FRprName = value; }
    // n from 1 to 5.
    QByteArray &Preview(int n) { return FPreviews.at(size_t(n - 1)); }
    const QByteArray &Preview(int n) const { return FPreviews.at(size_t(n - 1)); }
    const QString &PreviewCaption(int n) const { return FPreviewCaptions.at(size_t(n - 1)); }
    void setPreviewCaption(int n, const QString &value) { FPreviewCaptions.at(size_t(n - 1)) = value; }
    QByteArray &FastReportDesign() { return FFastReportDesign; }
    const QByteArray &FastReportDesign() const { return FFastReportDesign; }
    QByteArray &PivotDesign() { return FPivotDesign; }
    const QByteArray &PivotDesign() const { return FPivotDesign; }
    tov::db::Connection *Cnn() const { return FCnn; }
    void setCnn(tov::db::Connection *connection) { FCnn = connection; }
    tov::db::Connection *CnnList() const { return FCnnList; }
    void setCnnList(tov::db::Connection *connection) { FCnnList = connection; }
    // The report query over Cnn, made on first use; one given here belongs to the giver.
    tov::db::DataSet *AdoQuery();
    void setAdoQuery(tov::db::DataSet *query);
    // The report query as banded reports read it (bound as MasterDataSet).
    tov::report::ReportDataSource *FRDataSet();
    // The filter frame of the report; the definition owns it (deletes it unless already gone).
    QObject *FrameFilter() const { return FFrameFilter.data(); }
    void setFrameFilter(QObject *frame);
    // The frame's condition source, null when there is no frame or it composes none.
    ReportFilterFrame *Filter() const;

    // ---- public fields ----
    // Default-value expressions of filter criteria, each with the field name of its grid column
    // (filled by the grid design reader): first values and last values.
    struct DefaultValue {
        QString fieldName;
        QString expression;
        bool operator==(const DefaultValue &) const = default;
    };
    QVector<DefaultValue> FDefaultValues, FDefaultValues2;
    std::vector<std::unique_ptr<tov::db::DataSet>> Datasets;
    std::vector<std::unique_ptr<tov::db::DataSetModel>> Datasources;
    QVector<TTovGridSumItem> SummaryItems;
    bool FForPreview = false;
    TTovReportTypes SelectedReportType = TTovReportTypes::ttovRTGrid;
    int Aktif_Modul = -1;
    QString FDBName = QStringLiteral("RAZEZOVURI");

    static QString GuidText(const QUuid &id);
    // The text of a GUID as stored, braces optional; throws std::runtime_error when it is none.
    static QUuid GuidFromText(const QString &text);

private:
    void readRow(tov::db::Query &q, bool forPreview);
    // False when an edit found no row.
    bool writeRow(bool insert);
    QString selectStatement(bool forPreview, const QUuid &id) const;

    bool FLoading = false;
    bool FDesigned = false;
    bool FNew = false;
    QUuid FReportId;
    QUuid FMasterGuid;
    QString FReportCaption, FReportDescription, FKeyFields, FGridStyleName, FRprName;
    TTovReportTypes FDefaultReportType = TTovReportTypes::ttovRTGrid;
    QStringList FReportSql;
    QByteArray FGridDesign, FPreviewDesign, FFastReportDesign, FPivotDesign;
    std::array<QByteArray, 5> FPreviews;
    std::array<QString, 5> FPreviewCaptions;
    tov::db::Connection *FCnn = nullptr;
    tov::db::Connection *FCnnList = nullptr;
    tov::db::DataSet *FAdoQuery = nullptr;
    std::unique_ptr<tov::db::DataSet> FOwnQuery;
    std::unique_ptr<tov::report::ReportDataSource> FFRDataSet;
    tov::db::DataSet *FFRDataSetBoundTo = nullptr;
    QPointer<QObject> FFrameFilter;
    std::unique_ptr<tov::report::ReportEngine> FFrxR;
    QPointer<tov::report::ReportPreview> FFrxPreview;
};

// The text of a design column and back: a stream holding UTF-8 is stored as its text (without a
// byte-order mark, which the database drivers do not all keep), anything else as its bytes read
// in the Windows Turkish code page; a stored text that starts with a byte-order mark read in
// that code page (rows written by older installations) is turned back into those bytes. Streams
// shorter than MinDesignBytes are stored as NULL; a loaded UTF-8 design has no mark.
QVariant DesignColumnValue(const QByteArray &stream);
QByteArray DesignStreamFromColumn(const QVariant &value);

} // namespace tov::reporttool
