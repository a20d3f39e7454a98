#pragma once
// The layout of a banded report: pages with paper and margins, bands stacked on them, and the
// text, picture and line objects on each band. Positions and sizes are pixels at 96 dpi,
// paper sizes and margins millimetres. The model knows nothing of data: the engine
// (ReportEngine.h) prepares it into pages of positioned primitives.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QVector>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tov::report {

// Every fault of a layout, an expression or a run: the text is for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

constexpr double kDpi = 96.0;
inline double mmToPx(double mm) { return mm * kDpi / 25.4; }
inline double pxToMm(double px) { return px * 25.4 / kDpi; }

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    Header,       // above the rows of a data band
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    Footer,       // below the rows of a data band
    ReportSummary,
    PageFooter,
};
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind *kind);
inline bool isDataBand(BandKind k) { return k == BandKind::MasterData || k == BandKind::DetailData; }

enum class ObjectKind { Text, Picture, Line };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
// How an object sits on its band beyond its own left: at the left, centred, across the band's width, at the right.
enum class BandAlign { None, Center, Width, Right };
enum class FormatKind { None, Number, DateTime, Text };

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const FontSpec &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic && underline == o.underline
            && color == o.color;
    }
};

struct FrameSpec {
    bool left = false, top = false, right = false, bottom = false;
    double width = 1;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double left = 0, top = 0, width = 100, height = 18;
    bool visible = true;
    BandAlign bandAlign = BandAlign::None;
    // text
    QString text; // literal parts and [expression] parts; lines separated by '\n'
    FontSpec font;
    QColor fill;  // invalid: transparent
    FrameSpec frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    bool stretch = false; // grows downwards to its text
    FormatKind formatKind = FormatKind::None;
    QString format;       // "%2.2n", "#,##0.00", "dd.mm.yyyy" ...
    QString decimalSeparator = QStringLiteral(",");
    QString thousandSeparator = QStringLiteral(".");
    QString highlightCondition; // an expression; while true the highlight colours apply
    QColor highlightFill;
    QColor highlightFontColor;
    bool highlightBold = false;
    QString style;      // name of a layout style: its font and fill replace the object's own
    bool dotMatrix = false; // a text of a dot-matrix page
    // picture
    QString pictureFile;
    QByteArray pictureData; // embedded image bytes (PNG, JPEG ...), used when there is no file
    bool keepAspect = true;
    bool autoSize = false;
    // line: from (left, top) to (left + width, top + height)
    double lineWidth = 1;
    QColor lineColor = Qt::black;
};

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double top = 0;       // where the designer shows it
    double height = 20;
    bool visible = true;
    bool stretch = false;
    bool startNewPage = false;
    bool reprintOnNewPage = false; // headers and group headers repeated at the top of a new page
    QString dataSet;      // data bands: the bound dataset's name
    int rowCount = 0;     // a data band without dataset prints this many rows
    QString condition;    // group header: the expression whose change starts a group
    int columns = 1;      // data bands: label sheets, rows fill the columns from left to right
    double columnWidth = 0;
    double columnGap = 0;
    QString dataBand;     // header, footer, group and detail bands: the data band they belong to (empty: the nearest)
    std::vector<ReportObject> objects;

    ReportObject *findObject(const QString &objectName);
};

// A text object without word wrap in the given place, font size 8 (the size lists use).
ReportObject textObject(const QString &name, double left, double top, double width, double height, const QString &text);
Band makeBand(BandKind kind, const QString &name, double height, std::vector<ReportObject> objects = {});

struct Style {
    QString name;
    FontSpec font;
    QColor fill;
};

struct PaperSize {
    int code;          // the printers' paper numbers: 9 A4, 8 A3, 11 A5, 1 Letter, 5 Legal, 20 envelope #10 ...
    double widthMm;
    double heightMm;
};
const QVector<PaperSize> &paperSizes();
const PaperSize *findPaper(int code);
constexpr int kCustomPaper = 256;

struct Page {
    QString name;
    bool dotMatrix = false; // a text page: objects are placed onto a grid of characters
    int paper = 9;
    double paperWidthMm = 210;  // portrait measures; orientation swaps them
    double paperHeightMm = 297;
    bool landscape = false;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;
    double firstPageHeightPx = 0; // > 0: the first page is this tall (one long page for exports)
    int dotMatrixColumns = 80;    // characters per line of a dot-matrix page
    int dotMatrixRows = 66;       // lines per dot-matrix page
    std::vector<Band> bands;

    void setPaper(int code, double widthMm = 0, double heightMm = 0); // unknown code: custom size
    double widthPx() const { return mmToPx(landscape ? paperHeightMm : paperWidthMm); }
    double heightPx() const { return mmToPx(landscape ? paperWidthMm : paperHeightMm); }
    double printableWidthPx() const { return widthPx() - mmToPx(leftMm + rightMm); }
    double printableHeightPx() const { return heightPx() - mmToPx(topMm + bottomMm); }
    Band *findBand(const QString &bandName);
};

struct Variable {
    QString name;
    QString value;
};

class Layout {
public:
    static constexpr int kFormatVersion = 1;

    QString name;
    std::vector<Page> pages;
    std::vector<Style> styles;

    // A layout with one A4 page and no bands.
    static Layout empty();

    // ---- storage (ReportXml.cpp); loading throws ReportError and leaves nothing half-read
    static Layout fromXml(const QString &text);
    static Layout loadFile(const QString &path);
    QString toXml() const;
    // Written to a temporary file first and renamed, so a failed save keeps the old file.
    void saveFile(const QString &path) const;

    // ---- finding and changing
    ReportObject *findObject(const QString &objectName);
    Band *findBand(const QString &bandName);
    const ReportObject *findObject(const QString &objectName) const { return const_cast<Layout *>(this)->findObject(objectName); }
    const Band *findBand(const QString &bandName) const { return const_cast<Layout *>(this)->findBand(bandName); }
    Band *bandOf(const QString &objectName);
    bool removeBand(const QString &bandName);
    // Adds a text object to a band (ReportError when the band is missing); a name already used
    // gets a number appended.
    ReportObject &addText(const QString &bandName, const ReportObject &object);
    QString uniqueObjectName(const QString &base) const;
    QString uniqueBandName(const QString &base) const;
    void setGroupCondition(const QString &bandName, const QString &condition);
    void setLandscape(int pageIndex, bool landscape);
    void setFirstPageHeight(double px);
    const Style *findStyle(const QString &styleName) const;

    // ---- report variables (names compared without case)
    QStringList variableNames() const;
    bool hasVariable(const QString &variableName) const;
    QString variable(const QString &variableName) const;
    void setVariable(const QString &variableName, const QString &value);
    const std::vector<Variable> &variables() const { return variables_; }

private:
    std::vector<Variable> variables_;
};

} // namespace tov::report
