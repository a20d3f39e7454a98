/*
 * Fills a text template line by line and returns the finished lines. Ordinary lines have bracketed
 * placeholders replaced by macros or header fields; a line with a pair of braces becomes a band,
 * printed once per detail row with headings, subtotals and totals. A marker line makes the next
 * line a query whose result replaces the detail data for the bands below it, so template order
 * matters. Placeholders keep their width, brackets included, which holds the columns in place. The
 * whole template is checked before any query runs.
 */
#include "reports/template/TemplateEngine.h"

#include "reports/template/TemplateFiles.h"

#include <cmath>

namespace tov::reports {

namespace {

const QString kMarker = QStringLiteral(">>>>>>>>>>>>>>>");
const QString kUndefined = QStringLiteral("UNDEFINED");

QString tr(const EngineHooks &hooks, const QString &text)
{
    return hooks.translate ? hooks.translate(text) : text;
}

// Integers count as numbers only in the band, where they are summed. In ordinary lines they go out
// through fieldText, so *M, /M and decimals do not touch them.
bool isNumericKind(FieldKind kind, bool detail)
{
    switch (kind) {
    case FieldKind::Float:
    case FieldKind::Currency:
        return true;
    case FieldKind::Integer:
    case FieldKind::BigInt:
        return detail;
    default:
        return false;
    }
}

// Matches anywhere in the name and in either case, so a field called DATETIME is also written by
// hourMinuteText.
bool namesTime(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String("SAAT")) || upper.contains(QLatin1String("TIME"));
}

bool namesCurrency(const QString &name)
{
    return name.contains(u'$') || name.contains(QChar(0x20AC));
}

// The field a placeholder names: by name, or ".n"/"n." for the n-th field (from 0).
int resolveField(TemplateData *data, const QString &name)
{
    if (!data || name.isEmpty())
        return -1;
    // A dot anywhere makes the name a number: "3." and ".3" both give field 3. A name such as A.B
    // is not looked up by name and gives -1.
    if (name.contains(u'.')) {
        QString digits = name;
        digits.remove(u'.');
        bool ok = false;
        const int index = digits.toInt(&ok);
        return ok && index >= 0 && index < data->fieldCount() ? index : -1;
    }
    return data->indexOf(name);
}

// Swaps brackets for spaces one for one, so a fitted width stays the same.
QString blankBrackets(QString value)
{
    if (!value.contains(u'[') && !value.contains(u']'))
        return value;
    for (QChar &c : value)
        if (c == u'[' || c == u']')
            c = u' ';
    return value;
}

// fitToWidth and blankBrackets straight into the line being built.
void appendFittedValue(QString &line, const QString &value, int width, Alignment align)
{
    const qsizetype at = appendFitted(line, value, width, align);
    for (qsizetype i = at; i < at + qMin<qsizetype>(value.size(), width); ++i)
        if (line[i] == u'[' || line[i] == u']')
            line[i] = u' ';
}

// Removes ":X" marks (a colon and the character after it) from position `from` on.
void dropTypeMarks(QString &text, qsizetype from)
{
    // The search resumes at the same position, where the removal has pulled the following text:
    // "AD:X:Y" loses ":X", then ":Y".
    for (qsizetype at = text.indexOf(u':', from); at >= 0; at = text.indexOf(u':', at))
        text.remove(at, 2);
}

QString balanceMark(double value)
{
    if (value > 0)
        return QStringLiteral(" (B)");
    if (value < 0)
        return QStringLiteral(" (A)");
    return QStringLiteral(" (-)");
}

// Throws at the first unpaired mark, with line and column counted from 1. Only the first brace of
// each sort is compared. A lone "}" passes, since fillTemplate treats such a line as ordinary
// text.
void checkTemplate(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.contains(kMarker)) {
            ++i; // the SELECT after the marker is not template text
            continue;
        }
        const QString where = QStringLiteral("Şablonun %1. satırı: ").arg(i + 1);
        const qsizetype open = line.indexOf(u'{');
        const qsizetype close = line.indexOf(u'}');
        if (open >= 0 && close < 0)
            throw TemplateError(where + QStringLiteral("\"{\" kapanmıyor (\"}\" yok)"));
        if (close >= 0 && open > close)
            throw TemplateError(where + QStringLiteral("\"}\" işareti \"{\" işaretinden önce"));
        for (qsizetype at = line.indexOf(u'['); at >= 0; at = line.indexOf(u'[', at + 1)) {
            const qsizetype end = line.indexOf(u']', at + 1);
            if (end < 0)
                throw TemplateError(where + QStringLiteral("%1. sütundaki \"[\" kapanmıyor (\"]\" yok)").arg(at + 1));
            at = end;
        }
    }
}

} // namespace

int TemplateData::indexOf(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TemplateRows::value(int index)
{
    // A row may be shorter than the field list; a missing cell gives an invalid QVariant, as does
    // reading past the last row.
    if (atEnd() || index < 0 || index >= rows_[at_].size())
        return {};
    return rows_[at_][index];
}

QString printerCodeMessage()
{
    return QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı");
}

// ------------------------------------------------------------------ ordinary lines

static QString macroValue(const QString &name, const EngineSettings &s, bool &isMacro)
{
    // The flag, not the text, tells the caller that a macro matched, because FILITRE gives an
    // empty text. UNVAN1 and TOVARIN match in any case, the other names only as written.
    isMacro = true;
    const QString upper = name.toUpper();
    if (name == u"BUGUN")
        return s.programDate.toString(s.locale.dateFormat);
    if (name.startsWith(QLatin1String("BUGUN+"))) {
        bool ok = false;
        // BUGUN+7 is seven days after the program date and BUGUN+-3 three days before it. If the
        // rest is no number, the name is treated as a field.
        const int days = name.mid(6).toInt(&ok);
        if (ok)
            return s.programDate.addDays(days).toString(s.locale.dateFormat);
    }
    if (name == u"GTARIH")
        return s.now.date().toString(s.locale.dateFormat);
    if (name == u"BUSAAT")
        return s.now.time().toString(s.locale.timeFormat);
    if (name == u"PYETKILI")
        return s.userCode;
    if (upper == u"UNVAN1")
        return s.titleLine1;
    if (name == u"UNVAN2")
        return s.titleLine2;
    if (name == u"FILITRE")
        return {};
    if (upper == u"TOVARIN")
        return s.reportHeading;
    isMacro = false;
    return {};
}

QString fillOrdinaryLine(const QString &line, TemplateData *header, const EngineSettings &settings,
                         const EngineHooks &hooks)
{
    QString out = line;
    qsizetype from = 0;
    while (true) {
        const qsizetype a = out.indexOf(u'[', from);
        if (a < 0)
            break;
        const qsizetype b = out.indexOf(u']', a + 1);
        if (b < 0)
            break;
        const int width = int(b - a + 1);
        QString ph = out.mid(a, width);
        ph[0] = u' ';
        ph[width - 1] = u' ';
        const bool multiply = ph.contains(QLatin1String("*M"));
        const bool divide = ph.contains(QLatin1String("/M"));
        // Two spaces replace two characters, so the flag positions 1 and 2 stay put until the
        // spaces are dropped below.
        ph.replace(QLatin1String("*M"), QLatin1String("  "));
        ph.replace(QLatin1String("/M"), QLatin1String("  "));
        int decimals = 0;
        Alignment align = Alignment::Left;
        bool words = false;
        const QChar flag = width > 2 ? ph[1] : QChar(u' ');
        if (flag == u'%') {
            words = true;
            ph[1] = u' ';
        } else if (flag == u'>' || flag == u'~' || flag == QChar(0x20AC) || flag == u'$') {
            align = Alignment::Right;
            if (flag == u'~') {
                decimals = 2;
                if (width > 3) {
                    if (ph[2].isDigit())
                        decimals = ph[2].digitValue();
                    ph[2] = u' ';
                }
            } else if (flag != u'>') {
                decimals = 2;
            }
            ph[1] = u' ';
        } else if (flag == u':') {
            align = Alignment::Centre;
            ph[1] = u' ';
        }
        dropTypeMarks(ph, 2);
        ph.remove(u' ');
        const QString name = ph;

        bool isMacro = false;
        QString value = macroValue(name, settings, isMacro);
        if (!isMacro) {
            const int index = resolveField(header, name);
            // Covers missing header data too, as resolveField then gives -1.
            if (index < 0) {
                value = kUndefined;
            } else {
                try {
                    const FieldKind kind = header->fieldKind(index);
                    const QVariant v = header->value(index);
                    const bool currency = header->isCurrency(index) || namesCurrency(name);
                    if (namesTime(name)) {
                        value = hourMinuteText(kind, v, settings.locale);
                    } else if (words) {
                        value = hooks.amountToWords ? hooks.amountToWords(v.toDouble()) : fieldText(kind, v, settings.locale);
                    } else if (isNumericKind(kind, false) && !v.isNull()) {
                        double number = v.toDouble();
                        if (multiply)
                            number *= 1000000.0;
                        if (divide)
                            number /= 1000000.0;
                        // For a currency, zero decimals count as not chosen, so "~0" still prints
                        // two.
                        value = formatNumber(number, currency && decimals == 0 ? 2 : decimals, settings.locale);
                    } else {
                        value = fieldText(kind, v, settings.locale);
                    }
                } catch (const std::exception &) {
                    // An unreadable field spoils only its own placeholder; the rest of the line is
                    // still filled.
                    value = kUndefined;
                }
            }
        }
        out.replace(a, width, blankBrackets(fitToWidth(value, width, align)));
        // Goes on behind the inserted text, so a value is not searched for placeholders.
        from = a + width;
    }
    return out;
}

// ------------------------------------------------------------------ the band

namespace {

enum class Computed { None, Combine, RunningDifference };
enum class BreakMark { None, NoTotals, NoHeading };

// One placeholder of the band. Parsing sets the layout and flags, the Band constructor the field
// data. aa and bb are column numbers counted from 1, left to right, not field numbers.
struct Column {
    qsizetype start = 0;
    int width = 0;
    QString name;
    bool multiply = false, divide = false;
    bool rowNumber = false;
    bool group = false, subGroup = false;
    Computed computed = Computed::None;
    int aa = 0, bb = 0;
    QChar op;
    bool balance = false;
    QChar flag = u' ';   // after "~" reads as "+" and "|" as ">"
    bool tilde = false;
    int tildeDigit = -1; // the digit after "~", -1 when none
    int decimals = 0;
    Alignment align = Alignment::Left;
    int field = -1;
    bool numeric = false, currency = false, time = false;
    FieldKind kind = FieldKind::Text;

    // A column flagged with the euro sign is totalled in groups but left blank in the band's
    // totals.
    bool totalledInGroups() const { return flag == u'+' || flag == u'$' || flag == QChar(0x20AC); }
    bool totalledInBand() const { return flag == u'+' || flag == u'$'; }
};

// Takes exactly two characters, so column 3 is written 03. Text that is no number gives 0, a slot
// that no column uses and that stays at zero.
int twoDigits(const QString &ph, qsizetype at)
{
    bool ok = false;
    const int n = ph.mid(at, 2).toInt(&ok);
    return ok ? n : 0;
}

Column parseDetailPlaceholder(QString ph, qsizetype start)
{
    Column c;
    c.start = start;
    c.width = int(ph.size());
    ph[0] = u' ';
    ph[c.width - 1] = u' ';
    c.multiply = ph.contains(QLatin1String("*M"));
    c.divide = ph.contains(QLatin1String("/M"));
    ph.replace(QLatin1String("*M"), QLatin1String("  "));
    ph.replace(QLatin1String("/M"), QLatin1String("  "));
    auto at = [&](qsizetype i) { return i < ph.size() ? ph[i] : QChar(u' '); };
    c.rowNumber = at(2) == u'#';
    // Blanking the mark also makes the flag below a space, so group columns are left aligned and
    // not totalled.
    if (at(1) == u'^') {
        c.group = true;
        ph[1] = u' ';
    } else if (at(1) == u'_') {
        c.subGroup = true;
        ph[1] = u' ';
    }
    // [+&03-04] gives aa 3, op "-" and bb 4. With two ampersands, [+&&03-04], the numbers stand
    // one place further on and the sign between them is not read.
    if (at(2) == u'&') {
        c.balance = ph.contains(QLatin1String("BA"));
        if (at(3) == u'&') {
            c.computed = Computed::RunningDifference;
            c.aa = twoDigits(ph, 4);
            c.bb = twoDigits(ph, 7);
        } else {
            c.computed = Computed::Combine;
            c.aa = twoDigits(ph, 3);
            c.op = at(5);
            c.bb = twoDigits(ph, 6);
        }
    }
    QChar flag = at(1);
    // [~2TUTAR] is a totalled column with two decimals; [|2TUTAR] has the decimals but no totals.
    if (flag == u'~' || flag == u'|') {
        c.tilde = flag == u'~';
        if (at(2).isDigit()) {
            c.decimals = at(2).digitValue();
            if (c.tilde)
                c.tildeDigit = c.decimals;
            ph[2] = u' ';
        }
        flag = flag == u'~' ? QChar(u'+') : QChar(u'>');
    }
    if (c.computed != Computed::None || flag == u'$' || flag == QChar(0x20AC))
        c.decimals = 2;
    if (flag == u'>' || flag == u'+' || flag == u'$' || flag == QChar(0x20AC)) {
        c.align = Alignment::Right;
        ph[1] = u' ';
    } else if (flag == u':') {
        c.align = Alignment::Centre;
        ph[1] = u' ';
    }
    if (flag == u'>' || flag == u'+' || flag == u'$' || flag == QChar(0x20AC) || flag == u':')
        c.flag = flag;
    if (c.computed == Computed::None && !c.rowNumber) {
        dropTypeMarks(ph, 1);
        ph.remove(u' ');
        c.name = ph;
    }
    return c;
}

// Prints one band over a dataset and appends the lines to the caller's list. It keeps references
// to its arguments, which must outlive it. Four arrays indexed by column number hold the current
// row and the running sums of sub group, group and band; a break closes a level and restarts its
// sums from the current row. The band sums are not cleared when run starts, so each object serves
// one run.
class Band {
public:
    Band(const QString &line, const QString &fileName, TemplateData &data, const EngineSettings &s,
         const EngineHooks &h, QStringList &out)
        : data_(data), s_(s), h_(h), out_(out)
    {
        templateLine_ = line;
        templateLine_.replace(u'{', u' ');
        templateLine_.replace(u'}', u' ');
        // Character 0xE9 marks where a row splits into two output lines; rules are then measured
        // on the first part only.
        split_ = templateLine_.indexOf(QChar(0xE9));
        ruleLength_ = split_ >= 0 ? split_ : templateLine_.size();
        braceColumn_ = line.indexOf(u'{');
        trialBalance_ = isTrialBalanceTemplate(fileName);
        byDifference_ = s.trialBalanceByDifference && isBalanceByDifferenceTemplate(fileName);
        journal_ = isJournalTemplate(fileName);
        for (qsizetype a = templateLine_.indexOf(u'['); a >= 0; a = templateLine_.indexOf(u'[', a)) {
            const qsizetype b = templateLine_.indexOf(u']', a + 1);
            if (b < 0)
                break;
            columns_.push_back(parseDetailPlaceholder(templateLine_.mid(a, b - a + 1), a));
            a = b + 1;
        }
        // Column numbers run from 1; room for every column whatever their number.
        const qsizetype size = qMax<qsizetype>(201, columns_.size() + 1);
        row_.assign(size, 0.0);
        sub_ = group_ = band_ = row_;
        for (Column &c : columns_) {
            if (c.computed != Computed::None || c.rowNumber)
                continue;
            // Fields are resolved once, so the dataset must keep its field order while the band
            // runs. A missing field is reported only when a row is printed, so an empty dataset
            // raises no question.
            c.field = resolveField(&data_, c.name);
            if (c.field >= 0) {
                c.kind = data_.fieldKind(c.field);
                c.numeric = isNumericKind(c.kind, true);
                c.currency = data_.isCurrency(c.field) || namesCurrency(c.name);
                c.time = namesTime(c.name);
                if (c.currency)
                    c.decimals = 2;
            }
        }
        koduField_ = trialBalance_ ? data_.indexOf(QStringLiteral("KODU")) : -1;
        fontField_ = s.boldByFontField ? data_.indexOf(QStringLiteral("Font")) : -1;
    }

    int run()
    {
        // Returns the dataset to its first row and turns the controls on again even when a row
        // throws. An exception leaving this destructor would end the program, so a failing first()
        // is swallowed.
        struct Restore {
            TemplateData &d;
            ~Restore()
            {
                try {
                    d.first();
                } catch (...) {
                }
                d.enableControls();
            }
        } restore{data_};
        data_.disableControls();
        data_.first();
        while (!data_.atEnd()) {
            printRow();
            data_.next();
        }
        // No row is pending any more. Group totals subtract row_, so the last row would otherwise
        // be missing from them.
        std::fill(row_.begin(), row_.end(), 0.0);
        // The dataset is at its end here, which keeps both breaks from printing a new heading.
        if (hasSub_ && subRows_ > 0)
            subGroupBreak(BreakMark::None, QString());
        groupBreak(QString());
        out_ << separatorLine();
        if (byDifference_ && band_.size() > 6) {
            // The difference goes to the larger side: 500 in column 3 and 300 in column 4 give 200
            // in 5 and 0 in 6.
            band_[5] = qMax(0.0, band_[3] - band_[4]);
            band_[6] = qMax(0.0, band_[4] - band_[3]);
        }
        insertLikeRow(totalsLine(Level::Band));
        return rows_;
    }

private:
    enum class Level { Band, Group, SubGroup };

    double cell(const std::vector<double> &a, int n) const { return n >= 0 && n < int(a.size()) ? a[n] : 0.0; }

    QString numberText(const Column &c, double value, int decimals, bool mark) const
    {
        if (c.multiply)
            value *= 1000000.0;
        if (c.divide)
            value /= 1000000.0;
        QString text = formatNumber(value, decimals, s_.locale);
        if (mark)
            text += balanceMark(value);
        return text;
    }

    // Returns true or throws. During the first row each bad column is asked about; after it, one
    // yes covers the rest. Without a hook the answer counts as no. Names starting with 3 pass
    // without a question.
    bool askAboutField(const Column &c, const QString &error)
    {
        if ((asked_ && rows_ > 0) || c.name.startsWith(u'3'))
            return true;
        const QString question = c.name + tr(h_, QStringLiteral(" isimli alan hatali ; Devam Edilsin mi ?"));
        const bool goOn = h_.askContinue && h_.askContinue(question);
        if (!goOn)
            throw TemplateError(error);
        asked_ = true;
        return true;
    }

    // Gives the text of one cell and also adds its number to the sums, so it must run exactly once
    // per column and row, from left to right.
    QString columnValue(Column &c, int n)
    {
        if (c.rowNumber)
            return QString::number(rows_ + 1);
        if (c.computed == Computed::Combine) {
            // Operands must stand to the left of this column: row_ is cleared for each row, so a
            // column further right still reads 0. The totals add up the row results, so a quotient
            // column totals its quotients.
            const double x = cell(row_, c.aa), y = cell(row_, c.bb);
            double r = 0;
            switch (c.op.unicode()) {
            case '+': r = x + y; break;
            case '-': r = x - y; break;
            case '*': r = x * y; break;
            case '/': r = y == 0 ? 0 : x / y; break;
            default: break;
            }
            row_[n] = r;
            band_[n] += r;
            group_[n] += r;
            sub_[n] += r;
            return numberText(c, r, 2, c.balance);
        }
        if (c.computed == Computed::RunningDifference) {
            // Recomputed from the sums instead of added, which makes a running balance: 100 and 40
            // in column aa against 0 and 30 in bb show 100, then 110. The innermost level in use
            // is printed.
            band_[n] = cell(band_, c.aa) - cell(band_, c.bb);
            group_[n] = cell(group_, c.aa) - cell(group_, c.bb);
            sub_[n] = cell(sub_, c.aa) - cell(sub_, c.bb);
            const double v = hasSub_ ? sub_[n] : hasGroup_ ? group_[n] : band_[n];
            return numberText(c, v, 2, c.balance);
        }
        if (c.field < 0) {
            askAboutField(c, c.name + QStringLiteral(" isimli alan bulunamadı"));
            return {};
        }
        QVariant v;
        try {
            v = data_.value(c.field);
        } catch (const std::exception &e) {
            askAboutField(c, c.name + QStringLiteral(" isimli alan okunamadı: ") + QString::fromUtf8(e.what()));
            return {};
        }
        if (c.time)
            return hourMinuteText(c.kind, v, s_.locale);
        if (!c.numeric || v.isNull())
            return fieldText(c.kind, v, s_.locale);
        const double number = v.toDouble();
        if (trialBalance_) {
            // In a trial balance a row is summed only when its KODU is three characters long: 100
            // counts, 100.01 is printed but adds nothing.
            if (koduField_ >= 0 && fieldText(data_.fieldKind(koduField_), data_.value(koduField_)).size() == 3) {
                band_[n] += number;
                group_[n] += number;
            }
        } else {
            band_[n] += number;
            group_[n] += number;
            sub_[n] += number;
            row_[n] = number;
        }
        return numberText(c, number, c.decimals, false);
    }

    // Builds the row first and writes it last, because a break found on the way must put out its
    // totals and heading before it. Keys are compared as printed text with the previous row, so
    // the data must come ordered by group.
    void printRow()
    {
        std::fill(row_.begin(), row_.end(), 0.0);
        QString line;
        line.reserve(templateLine_.size() + 8);
        qsizetype at = 0;
        QString rowSubKey;
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            Column &c = columns_[i];
            const int n = int(i + 1);
            const QString key = columnValue(c, n);
            if (c.group) {
                hasGroup_ = true;
                // The new row's columns up to this one may already be in the sums; those to the
                // right are not, and their row_ slots are still 0. Subtracting row_ in the totals
                // fits both cases.
                if (key != groupKey_) {
                    if (hasSub_ && subRows_ > 0)
                        subGroupBreak(BreakMark::NoHeading, QString());
                    groupBreak(key);
                    // Otherwise an equal sub group key in the next group would get no heading.
                    if (hasSub_)
                        subKey_.clear();
                }
                groupKey_ = key;
            } else if (c.subGroup) {
                hasSub_ = true;
                rowSubKey = key;
            }
            line += QStringView(templateLine_).mid(at, c.start - at);
            appendFittedValue(line, key, c.width, c.align);
            at = c.start + c.width;
        }
        line += QStringView(templateLine_).mid(at);
        if (hasSub_ && rowSubKey != subKey_) {
            // Checked after the loop, when the whole row has been read. On the first row of a
            // group the previous sub group was already closed above, so its totals are left out.
            subGroupBreak(groupRows_ == 0 ? BreakMark::NoTotals : BreakMark::None, rowSubKey);
            subKey_ = rowSubKey;
        }
        if (fontField_ >= 0) {
            bool ok = false;
            if (data_.value(fontField_).toInt(&ok) == 1 && ok)
                line = s_.boldOn + line + s_.boldOff;
        }
        insertLikeRow(line);
        ++rows_;
        ++groupRows_;
        ++subRows_;
    }

    void insertLikeRow(const QString &line)
    {
        if (split_ >= 0) {
            // Looked up again because bold codes may have shifted the mark. The mark is dropped
            // and the second line is cut to 255 characters.
            const qsizetype at = line.indexOf(QChar(0xE9));
            if (at >= 0) {
                out_ << line.left(at) << line.mid(at + 1).left(255);
                return;
            }
        }
        out_ << line;
    }

    QString totalsLine(Level level) const
    {
        const std::vector<double> &sums = level == Level::Band ? band_ : level == Level::Group ? group_ : sub_;
        QString line;
        qsizetype at = 0;
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            const Column &c = columns_[i];
            const int n = int(i + 1);
            QString value;
            const bool shown = level == Level::Band ? c.totalledInBand() : c.totalledInGroups();
            if (shown) {
                int decimals;
                bool mark;
                double v;
                if (level == Level::Band) {
                    v = sums[n];
                    // A tilde without a digit totals with two decimals, a plain plus with none
                    // unless the column is currency or computed.
                    decimals = c.tilde ? (c.tildeDigit >= 0 ? c.tildeDigit : 2) : 0;
                    if (c.flag == u'$' || c.currency || c.computed != Computed::None)
                        decimals = 2;
                    mark = c.balance && c.computed != Computed::None;
                } else {
                    // Takes the pending row out again: a sum of 150 that already holds 50 from the
                    // next group's first row prints 100. The small addend lifts a tiny negative
                    // remainder of the subtraction above zero.
                    v = sums[n] - row_[n] + 1e-11;
                    decimals = c.tilde ? (c.tildeDigit >= 0 ? c.tildeDigit : 2) : 0;
                    if (c.flag == u'$' || c.flag == QChar(0x20AC) || c.currency || c.balance)
                        decimals = 2;
                    mark = level == Level::Group && c.balance && c.computed != Computed::None;
                }
                value = numberText(c, v, decimals, mark);
                value = blankBrackets(fitToWidth(value, c.width, level == Level::Band ? Alignment::Right : c.align));
            } else {
                value = QString(c.width, u' ');
            }
            line += QStringView(templateLine_).mid(at, c.start - at);
            line += value;
            at = c.start + c.width;
        }
        line += QStringView(templateLine_).mid(at);
        return line;
    }

    // Both count texts are 12 characters wide up to 9999 and replace the first 12 of the line. A
    // larger count pushes the rest to the right.
    static QString withCount(const QString &line, const QString &count) { return count + line.mid(12); }

    // Closes the old group and opens the new one. An empty groupKey_ means that none is open, so
    // the first row gets a heading without totals.
    void groupBreak(const QString &newKey)
    {
        const bool closing = !groupKey_.isEmpty();
        if (closing)
            out_ << u' ' + QString(qMax<qsizetype>(0, ruleLength_ - 4), u'_') + u'_';
        if (closing) {
            insertLikeRow(withCount(totalsLine(Level::Group), QString::asprintf(" Adet : %4d", groupRows_)));
            out_ << QString();
        }
        if (!data_.atEnd()) {
            QString heading;
            const qsizetype length = templateLine_.size();
            if (journal_) {
                heading = u' ' + newKey.left(qMax<qsizetype>(0, length - 4));
                if (s_.boldByFontField)
                    heading = s_.boldOn + heading + s_.boldOff;
            } else {
                heading = QStringLiteral(" Grup : ") + newKey.left(qMax<qsizetype>(0, length - 6));
            }
            out_ << heading << u' ' + QString(qMax<qsizetype>(0, heading.size() - 1), u'.');
        }
        // Starts from row_ and not from zero, as the part of the new row read so far belongs to
        // the new group. printRow counts that row after writing it.
        group_ = row_;
        groupRows_ = 0;
    }

    // NoTotals opens a sub group without closing one. NoHeading closes the last one of a group,
    // where a heading would land before the group's totals.
    void subGroupBreak(BreakMark mark, const QString &newKey)
    {
        const bool closing = !subKey_.isEmpty() && mark != BreakMark::NoTotals;
        if (closing) {
            QString rule = QStringLiteral("   ");
            if (rule.size() < ruleLength_ - 3)
                rule += QString(ruleLength_ - 3 - rule.size(), u'.');
            out_ << rule + u'.';
            insertLikeRow(withCount(totalsLine(Level::SubGroup), QString::asprintf("   Adet:%4d", subRows_)));
            out_ << QString();
        }
        if (!data_.atEnd() && mark != BreakMark::NoHeading) {
            const qsizetype length = templateLine_.size();
            QString heading = QStringLiteral("   Alt Grup : ") + newKey.left(qMax<qsizetype>(0, length - 6));
            if (heading.size() < length - 1)
                heading += QString(length - 1 - heading.size(), u'.');
            out_ << heading;
        }
        sub_ = row_;
        subRows_ = 0;
    }

    // The rule starts under the opening brace: with the brace at column 0 and a length of 80 it is
    // a space and 78 equals signs.
    QString separatorLine() const
    {
        QString line = QStringLiteral(" ");
        if (line.size() < braceColumn_)
            line += QString(braceColumn_ - line.size(), u' ');
        if (line.size() < ruleLength_ - 2)
            line += QString(ruleLength_ - 2 - line.size(), u'=');
        return line + u'=';
    }

    TemplateData &data_;
    const EngineSettings &s_;
    const EngineHooks &h_;
    QStringList &out_;
    QString templateLine_;
    qsizetype split_ = -1, ruleLength_ = 0, braceColumn_ = 0;
    bool trialBalance_ = false, byDifference_ = false, journal_ = false;
    QVector<Column> columns_;
    std::vector<double> row_, sub_, group_, band_;
    QString groupKey_, subKey_;
    int rows_ = 0, groupRows_ = 0, subRows_ = 0;
    // The first two are set when the first row meets such a column, and they choose the level
    // shown by running differences.
    bool hasGroup_ = false, hasSub_ = false, asked_ = false;
    int koduField_ = -1, fontField_ = -1;
};

} // namespace

// Either dataset may be null: field placeholders then print UNDEFINED, and a band without detail
// data prints no rows or totals. A TemplateError from a malformed template, a declined question or
// a query without openSql discards the lines filled so far.
TemplateResult fillTemplate(const QStringList &templateLines, TemplateData *header, TemplateData *detail,
                            const EngineSettings &settings, const EngineHooks &hooks)
{
    checkTemplate(templateLines);
    TemplateResult result;
    result.reportConditions = settings.reportConditions;
    QStringList &out = result.lines;
    out.reserve(templateLines.size());
    const QString &fileName = settings.templateName;
    const bool conditionsShown = nameContains(fileName, ".RPR") || nameContains(fileName, ".LST");
    const bool countShown = settings.showListedCount && !nameContains(fileName, ".RPF");
    for (qsizetype i = 0; i < templateLines.size(); ++i) {
        const QString &line = templateLines[i];
        if (line.contains(kMarker)) {
            ++i;
            if (i >= templateLines.size())
                break;
            if (!hooks.openSql)
                throw TemplateError(QStringLiteral("Şablonun %1. satırındaki sorgu çalıştırılamıyor").arg(i + 1));
            // Bands below use this dataset until the next marker; the last one is handed back in
            // result.detail.
            detail = hooks.openSql(templateLines[i]);
            continue;
        }
        const qsizetype close = line.indexOf(u'}');
        if (!line.contains(u'{') || close < 0) {
            bool bad = false;
            // Codes are expanded before values go in, so a value that looks like a code is not
            // expanded. A bad code is only reported and the line still goes out.
            const QString expanded = expandPrinterCodes(line, &bad);
            if (bad && hooks.inform)
                hooks.inform(printerCodeMessage());
            out << fillOrdinaryLine(expanded, header, settings, hooks);
            continue;
        }
        // The band height: two digits right after "}", read when more than two characters follow.
        int height = 0;
        if (line.size() - close - 1 > 2) {
            bool ok = false;
            height = line.mid(close + 1, 2).toInt(&ok);
            if (!ok)
                height = 0;
        }
        const QString bandLine = line.left(close + 1);
        // Taken before the conditions are inserted, which keeps them out of the repeated header. A
        // later band overwrites the pair.
        result.pageHeaderLine1 = out.size() >= 2 ? out[out.size() - 2] : QString();
        result.pageHeaderLine2 = out.size() >= 1 ? out.last() : QString();
        if (conditionsShown && !result.reportConditions.trimmed().isEmpty()) {
            result.reportConditions = (u' ' + result.reportConditions.trimmed()).left(qMax<qsizetype>(0, bandLine.size() - 1));
            // The conditions go above the last two lines written. The empty line is inserted first
            // and then pushed below them.
            const qsizetype at = qMax<qsizetype>(0, out.size() - 2);
            out.insert(at, QString());
            out.insert(at, result.reportConditions);
        }
        if (detail) {
            Band band(bandLine, fileName, *detail, settings, hooks, out);
            const int printed = band.run();
            // The height is a minimum of data rows: 7 rows with a height of 10 get 3 empty lines,
            // and extra rows are not cut.
            for (int k = printed; k < height; ++k)
                out << QString();
            if (countShown) {
                out << QStringLiteral(" ") << QStringLiteral(" _______________")
                    << tr(hooks, QStringLiteral(" Listelenen")) + QString::asprintf("%5d", printed);
            }
        }
        out << QStringLiteral(" ");
    }
    result.detail = detail;
    return result;
}

} // namespace tov::reports
