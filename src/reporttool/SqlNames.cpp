#include "reporttool/SqlNames.h"

namespace tov::reporttool {

QString SqlFieldName(const QString &fieldName)
{
    bool plain = !fieldName.isEmpty() && !fieldName.front().isDigit();
    for (const QChar c : fieldName)
        plain = plain && (c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()));
    if (plain)
        return fieldName;
    return u'[' + QString(fieldName).replace(u']', QStringLiteral("]]")) + u']';
}

} // namespace tov::reporttool
