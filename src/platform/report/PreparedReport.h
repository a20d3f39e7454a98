#pragma once
// A prepared report: pages of positioned primitives (text runs, lines, pictures) that the
// renderers draw. Texts of a page are kept as one UTF-8 buffer and each text primitive points
// into it; geometry and style shared by many texts (a column of a list) are stored once.
#include "ReportModel.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <vector>

namespace tov::report {

struct TextStyle {
    FontSpec font;
    QColor fill;
    FrameSpec frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool operator==(const TextStyle &o) const
    {
        return font == o.font && fill == o.fill && frame.left == o.frame.left && frame.top == o.frame.top
            && frame.right == o.frame.right && frame.bottom == o.frame.bottom && frame.width == o.frame.width
            && frame.color == o.frame.color && hAlign == o.hAlign && vAlign == o.vAlign;
    }
};

struct TextGeometry {
    float x, w, h;
    quint32 style;
    bool operator==(const TextGeometry &o) const { return x == o.x && w == o.w && h == o.h && style == o.style; }
};

// A text ends where the next text of its page begins (its page's buffer ends the last one).
struct TextPrim {
    quint32 geometry;
    float y;
    quint32 offset; // into the page's text buffer; lines of a wrapped text are separated by '\n'
};

struct LinePrim {
    float x1, y1, x2, y2;
    float width;
    QRgb color;
};

struct PicturePrim {
    QRectF rect;
    int image;
    bool keepAspect;
};

struct PreparedPage {
    double widthPx = 0, heightPx = 0; // the sheet; primitives are placed on it, margins included
    bool dotMatrix = false;
    int columns = 0, rows = 0;        // dot-matrix grid
    std::vector<TextPrim> texts;
    QByteArray chars;
    std::vector<LinePrim> lines;
    std::vector<PicturePrim> pictures;

    quint32 length(size_t i) const { return (i + 1 < texts.size() ? texts[i + 1].offset : quint32(chars.size())) - texts[i].offset; }
    QString text(size_t i) const { return QString::fromUtf8(chars.constData() + texts[i].offset, qsizetype(length(i))); }
};

class PreparedReport {
public:
    std::vector<PreparedPage> pages;
    std::vector<TextStyle> styles;
    std::vector<TextGeometry> geometries;
    std::vector<QImage> images;
    QStringList warnings; // what the run went on without (a missing picture ...)
    QString name;

    int pageCount() const { return int(pages.size()); }
    quint32 styleIndex(const TextStyle &style);
    quint32 geometryIndex(const TextGeometry &geometry);
    QRectF rect(const TextPrim &t) const
    {
        const TextGeometry &g = geometries[t.geometry];
        return QRectF(g.x, t.y, g.w, g.h);
    }
    const TextStyle &style(const TextPrim &t) const { return styles[geometries[t.geometry].style]; }

    // Boxes per page, independent of fonts:
    //   page N WxH / text X,Y WxH "text" / line X1,Y1 X2,Y2 / picture X,Y WxH
    QString dump() const;
    // Every text of every page, in order, one per line (search, tests).
    QStringList texts(int page = -1) const;
    // Bytes held by the prepared pages, and bytes of their texts as UTF-8.
    qint64 memoryBytes() const;
    qint64 textBytes() const;
    // The page (0-based) and text index of the next text holding what, after a hit (page -1:
    // from the start); page -1 when there is none.
    struct Hit {
        int page;
        int text;
    };
    Hit find(const QString &what, Hit from, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // A prepared report in a file of its own (opened again without its data); throws
    // ReportError. Saving writes a temporary file and renames it.
    void saveFile(const QString &path) const;
    static PreparedReport loadFile(const QString &path);

private:
    QHash<QByteArray, quint32> styleIndex_;
    QHash<QByteArray, quint32> geometryIndex_;
};

} // namespace tov::report
