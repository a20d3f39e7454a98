#pragma once
// A text cut into the batches its GO lines end, as SQL Server's own tools send them: the
// server itself does not know GO. A GO line holds only GO (any case), or GO and a count
// ("GO 3": the batch before it runs three times), and comments; a GO inside a text, a name or a
// comment, or beside other words on its line, is no GO line.
#include "platform/db/tsql/Lexer.h"

#include <QString>
#include <QVector>

namespace tov::db::tsql {

// Whether token i of t (among the first e) starts a GO line: the index of the line's last token
// (i, or its count), else -1.
int goLineEnd(const std::vector<Tok> &t, int i, int e);

struct Batch {
    QString text;
    int repeat = 1;
};

// Batches without a word of their own (only blanks and comments) are left out, as the tools
// send none. Throws DbError(Untranslatable) naming the line of a count that is not a positive
// whole number within int.
QVector<Batch> splitBatches(const QString &text);

} // namespace tov::db::tsql
