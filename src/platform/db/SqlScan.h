#pragma once
// Statement texts read the way the dataset needs them: cut into tokens by the translator's lexer
// (for named parameters and the client-side filter), the one table a plain SELECT reads, and the
// name lists of sort and locate texts.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tov::db::detail {

struct SqlToken {
    enum Kind { Word, Quoted, String, Number, Param, Question, Symbol };
    Kind kind;
    int pos;
    int len;
    QString text; // Word/Symbol: as written; Quoted: inside the quotes; Param: the name
};

// The translator's lexer cuts the text, so a parameter is never found inside a text, a name or
// a comment that the translator reads otherwise.
QVector<SqlToken> scanSql(const QString &sql);
bool isWord(const SqlToken &t, const char *word);
// The one table of "SELECT ... FROM <table> [alias] [WITH (hints)] [WHERE ...] [ORDER BY ...]";
// empty for anything else (joins, several tables, grouping, unions, DISTINCT).
QString detectTable(const QString &sql);
// "a; b, c" as its names, blanks trimmed and empty parts dropped.
QStringList splitNames(const QString &names);

} // namespace tov::db::detail
