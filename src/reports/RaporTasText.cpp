/*
 * Plain text work for a report designer: it tests and rewrites the SQL, writes a template skeleton
 * from the grid's columns, lists a table's fields and translates a template. The functions share
 * no changing state, and those that rewrite text return a changed copy. What ties them together is
 * the layout: the skeleton puts captions directly above a line of dashes, and the translation
 * finds that line and works out every other position from it.
 */
#include "reports/RaporTasText.h"

#include <algorithm>

namespace tov::reports {

using tov::db::FieldType;

// The words are looked for anywhere in the uppercased text, so a longer name that contains one of
// them counts too. FOLYOISL alone is accepted; it is refused only together with DELETE or UPDATE.
bool IsForbiddenDesignerSql(const QString &sql)
{
    const QString s = sql.toUpper();
    const bool folio = s.contains(u"FOLYOISL");
    return s.contains(u"PTARIH") || s.contains(u"USER") || (folio && s.contains(u"DELETE")) || (folio && s.contains(u"UPDATE")) ||
           s.contains(u"CONFIG");
}

// Only the four surroundings listed are replaced, in capitals, and the characters around the word
// stay: "T>BUGUN AND" becomes "T>", the literal, then " AND". A BUGUN that ends the text has no
// following blank or bracket and is left as it is.
QString ReplaceBugun(const QString &sql, const QString &dateLiteral)
{
    static const QString word = QStringLiteral("BUGUN");
    static const struct {
        const char *pattern;
        int at; // where BUGUN starts in the pattern
    } patterns[] = {{" BUGUN ", 1}, {"=BUGUN ", 1}, {"=BUGUN)", 1}, {">BUGUN ", 1}};
    QString out = sql;
    for (const auto &p : patterns) {
        const QString pattern = QString::fromLatin1(p.pattern);
        for (qsizetype i = out.indexOf(pattern); i >= 0; i = out.indexOf(pattern, i)) {
            out.replace(i + p.at, word.size(), dateLiteral);
            // The blank or bracket after the literal may start the next occurrence.
            i += p.at + dateLiteral.size();
        }
    }
    return out;
}

// A macro after '=' keeps the sign, while one in square brackets loses the brackets: with month 3,
// "AY=AKTIFDONEMAY" gives "AY=3" and "[AKTIFDONEMAY]" gives "3". Case is ignored, but blanks must
// match exactly.
QString ReplacePeriodMacros(const QString &sql, int month, int year, int firmId)
{
    const QString m = QString::number(month), y = QString::number(year), f = QString::number(firmId);
    const struct {
        const char *text;
        QString value;
    } macros[] = {
        {"=(SELECT MAX(DONEMAY) FROM DONEM)", u'=' + m},
        {"=(SELECT MAX(DONEMYIL) FROM DONEM)", u'=' + y},
        {"[(SELECT MAX(DONEMAY) FROM DONEM)]", m},
        {"[(SELECT MAX(DONEMYIL) FROM DONEM)]", y},
        {"=AKTIFDONEMAY", u'=' + m},
        {"=AKTIFDONEMYIL", u'=' + y},
        {"=AKTIFFIRMAID", u'=' + f},
        {"[AKTIFDONEMAY]", m},
        {"[AKTIFDONEMYIL]", y},
        {"[AKTIFFIRMAID]", f},
    };
    QString out = sql;
    for (const auto &macro : macros)
        out.replace(QString::fromLatin1(macro.text), macro.value, Qt::CaseInsensitive);
    return out;
}

// The first SELECT may have at most three characters before it and the first TRANSFORM at most
// eight. Two leading blanks still pass, but "INSERT INTO T SELECT" has it at index 14 and is no
// query.
bool IsDesignerQuery(const QString &sql)
{
    const QString s = sql.toUpper();
    const qsizetype select = s.indexOf(u"SELECT"), transform = s.indexOf(u"TRANSFORM");
    return (select >= 0 && select < 4) || (transform >= 0 && transform < 9);
}

QStringList TemplateSkeletonHeader()
{
    const QString right(78, u' ');
    return {QString(),
            QStringLiteral("Tovarin"),
            right + QStringLiteral("Tarih       : [BUGUN   ]"),
            right + QStringLiteral("Saat        :   [BUSAAT]"),
            right + QStringLiteral("Alındığı T. : [GTARIH  ]"),
            QString(),
            QString(25, u' ') + QStringLiteral("............      LİSTESİ  "),
            QString(),
            QString()};
}

namespace {
// The marks around the field name depend on the type and take up room in the column, so the caller
// measures this text and not the bare name.
QString placeholderOf(const SkeletonColumn &c)
{
    switch (c.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Boolean:
        return u'>' + c.fieldName + QStringLiteral(":N");
    case FieldType::Float:
    case FieldType::Decimal:
        return u'$' + c.fieldName + QStringLiteral(":N");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return c.fieldName + QStringLiteral(":D");
    default:
        return c.fieldName;
    }
}
} // namespace

QStringList TemplateSkeletonColumns(const QVector<SkeletonColumn> &columns)
{
    QString captions, dashes, placeholders;
    for (const SkeletonColumn &c : columns) {
        // Below 8 the division by 8 would give a column of no characters.
        if (!c.visible || c.width <= 7)
            continue;
        // One character for each 8 units of grid width, at most 20.
        int w = c.width > 167 ? 20 : c.width / 8;
        const QString placeholder = placeholderOf(c);
        // Two more for the brackets. An Integer field ID of width 40 starts with 5, but ">ID:N"
        // needs 5 + 2, so its caption, dashes and placeholder all take 7.
        w = std::max(w, int(placeholder.size()) + 2);
        const QString caption = c.caption.isEmpty() ? c.fieldName : c.caption;
        // A caption longer than its column is cut, so the ruler still marks where each column is.
        captions += u' ' + caption.leftJustified(w, u' ', true);
        dashes += u' ' + QString(w, u'-');
        placeholders += QStringLiteral(" [") + placeholder.leftJustified(w - 2) + u']';
    }
    // The first character of each line is a blank or the brace, which keeps the three lines
    // aligned. With no usable column the last line is just "{}".
    return {u' ' + captions, u' ' + dashes, u'{' + placeholders + u'}'};
}

QStringList TableStructureLines(const QString &table, const QVector<tov::db::ColumnInfo> &fields)
{
    QStringList out{table, QString(), QString(), QStringLiteral("Field Name          Field Type "),
                    QStringLiteral("---------------     ------------")};
    for (const tov::db::ColumnInfo &f : fields) {
        QString type;
        switch (f.type) {
        case FieldType::Text:
            type = QStringLiteral("String(%1)").arg(f.size);
            break;
        case FieldType::SmallInt:
            type = QStringLiteral("SmallInt");
            break;
        case FieldType::Integer:
            type = f.autoIncrement ? QStringLiteral("AutoNumber") : QStringLiteral("Integer");
            break;
        case FieldType::Boolean:
            type = QStringLiteral("Boolean");
            break;
        case FieldType::Float:
            type = QStringLiteral("Float");
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            type = QStringLiteral("Date");
            break;
        case FieldType::Blob:
            type = QStringLiteral("Byte");
            break;
        case FieldType::Memo:
            type = QStringLiteral("Memo");
            break;
        case FieldType::BigInt:
            type = f.autoIncrement ? QStringLiteral("AutoNumber") : QStringLiteral("LargeInt");
            break;
        default:
            type = QStringLiteral("UnKnown");
        }
        // Names are padded but not cut, so one longer than 15 characters moves its colon to the
        // right.
        out << f.name.leftJustified(15) + QStringLiteral(" :  ") + type;
    }
    return out;
}

// Cuts to the length, but pads with at most 18 blanks: 5 characters fitted to 30 come back as 23.
// A caller that needs the exact width must pad again.
QString FitTranslation(const QString &translation, int length)
{
    if (translation.size() >= length)
        return translation.left(length);
    return translation + QString(std::min<qsizetype>(length - translation.size(), 18), u' ');
}

QStringList TranslateTemplateLines(const QStringList &lines, const std::function<QString(const QString &)> &translate)
{
    QStringList out = lines;
    qsizetype ruler = -1;
    // The first line with four dashes in a row is the ruler; the search starts at index 1 to pass
    // over the SQL.
    for (qsizetype i = 1; i < out.size() && ruler < 0; ++i)
        if (out[i].contains(QStringLiteral("----")))
            ruler = i;
    // Line 1 is the SQL: a ruler on line 2 has no caption line of the template above it.
    if (ruler < 2 || out[ruler - 1].trimmed().isEmpty())
        return out;
    auto tr = [&](const QString &text) {
        // An empty translation keeps the source text.
        QString t = translate(text);
        if (t.isEmpty())
            t = text;
        return FitTranslation(t, int(text.size()));
    };

    // Captions: each column of the ruler runs from its first '-' up to the next blank.
    const QString rulerLine = out[ruler];
    QString &caption = out[ruler - 1];
    // Positions come from the ruler but the text from the caption line: in " ---- ------" the
    // first column starts at 1 and is 4 wide, the next starts at 6.
    qsizetype start = rulerLine.indexOf(u'-');
    while (start >= 0 && start < caption.size()) {
        const qsizetype blank = rulerLine.indexOf(u' ', start);
        if (blank < 0) {
            // The last column takes the whole rest of the caption line, even past the dashes.
            const QString text = caption.mid(start).trimmed();
            if (!text.isEmpty())
                caption = caption.left(start) + tr(text);
            break;
        }
        const qsizetype width = blank - start;
        const QString text = caption.mid(start, width);
        // The replacement must be as long as the text it replaces, or the later columns would no
        // longer stand under their ruler positions; hence the second padding.
        if (!text.trimmed().isEmpty())
            caption.replace(start, text.size(), tr(text).leftJustified(text.size()));
        start = blank + 1;
    }

    // The title, moved towards the middle.
    if (ruler - 3 >= 1) {
        QString &title = out[ruler - 3];
        const QString text = title.trimmed();
        // The indent is half the old line's length, its blanks included, up to 45: a line of 60
        // characters gets 30 blanks.
        if (!text.isEmpty())
            title = QString(std::min<qsizetype>(title.size() / 2, 45), u' ') + tr(text);
    }

    // Every other word above the title, placeholders kept.
    for (qsizetype i = ruler - 4; i >= 1; --i) {
        QString &line = out[i];
        if (line.trimmed().isEmpty())
            continue;
        // Splitting on blanks breaks "[BUGUN   ]" into "[BUGUN", empty pieces and "]", which is
        // why a lone bracket is skipped as well as words that begin with one. The list is taken
        // before the line changes, so the loop still goes through the original words.
        const QStringList words = line.split(u' ');
        for (const QString &w : words) {
            if (w.trimmed().isEmpty() || w == u"[" || w == u"]" || w.startsWith(u'['))
                continue;
            line.replace(w, tr(w), Qt::CaseSensitive);
        }
    }
    return out;
}

} // namespace tov::reports
