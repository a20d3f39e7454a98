#pragma once
// The client-side filter text: "Field = 'x' AND (Total > 10 OR Note LIKE 'a%') AND NOT Closed IS
// NULL", read into a tree of NodeT (And, Or, Not, Compare, Like, IsNull with two operands, each
// a field name or a literal). Errors are thrown as DbError of kind Syntax.
#include "platform/db/DbError.h"
#include "platform/db/SqlScan.h"

#include <memory>

namespace tov::db::detail {

class FilterParser {
public:
    explicit FilterParser(const QString &text) : text_(text), tokens_(scanSql(text)) {}

    template <typename NodeT>
    std::shared_ptr<NodeT> parse()
    {
        auto node = parseOr<NodeT>();
        if (pos_ < tokens_.size())
            fail(QStringLiteral("beklenmeyen '%1'").arg(tokenText(tokens_[pos_])));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw DbError(ErrorKind::Syntax, QStringLiteral("Süzgeç ifadesi hatalı (%1): %2").arg(what, text_));
    }
    QString tokenText(const SqlToken &t) const { return text_.mid(t.pos, t.len); }
    bool atWord(const char *w) const { return pos_ < tokens_.size() && isWord(tokens_[pos_], w); }
    bool atSymbol(const char *s) const
    {
        return pos_ < tokens_.size() && tokens_[pos_].kind == SqlToken::Symbol && tokens_[pos_].text == QLatin1String(s);
    }

    template <typename NodeT>
    std::shared_ptr<NodeT> parseOr()
    {
        return parseChain<NodeT>("OR", NodeT::Or, &FilterParser::parseAnd<NodeT>);
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parseAnd()
    {
        return parseChain<NodeT>("AND", NodeT::And, &FilterParser::parseNot<NodeT>);
    }
    // operand (word operand)*, grouped from the left.
    template <typename NodeT, typename Kind>
    std::shared_ptr<NodeT> parseChain(const char *word, Kind kind, std::shared_ptr<NodeT> (FilterParser::*operand)())
    {
        auto left = (this->*operand)();
        while (atWord(word)) {
            ++pos_;
            auto n = std::make_shared<NodeT>();
            n->kind = kind;
            n->a = left;
            n->b = (this->*operand)();
            left = n;
        }
        return left;
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parseNot()
    {
        if (atWord("NOT")) {
            ++pos_;
            auto n = std::make_shared<NodeT>();
            n->kind = NodeT::Not;
            n->a = parseNot<NodeT>();
            return n;
        }
        return parsePrimary<NodeT>();
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parsePrimary()
    {
        if (pos_ >= tokens_.size())
            fail(QStringLiteral("ifade eksik"));
        if (atSymbol("(")) {
            ++pos_;
            auto inner = parseOr<NodeT>();
            if (!atSymbol(")"))
                fail(QStringLiteral("')' eksik"));
            ++pos_;
            return inner;
        }
        auto n = std::make_shared<NodeT>();
        n->left = operand<NodeT>();
        if (atWord("IS")) {
            ++pos_;
            n->kind = NodeT::IsNull;
            if (atWord("NOT")) {
                ++pos_;
                n->negate = true;
            }
            if (!atWord("NULL"))
                fail(QStringLiteral("IS sonrası NULL bekleniyor"));
            ++pos_;
            return n;
        }
        if (atWord("NOT")) {
            ++pos_;
            n->negate = true;
            if (!atWord("LIKE"))
                fail(QStringLiteral("NOT sonrası LIKE bekleniyor"));
        }
        if (atWord("LIKE")) {
            ++pos_;
            n->kind = NodeT::Like;
            n->right = operand<NodeT>();
            return n;
        }
        n->kind = NodeT::Compare;
        if (pos_ >= tokens_.size() || tokens_[pos_].kind != SqlToken::Symbol)
            fail(QStringLiteral("karşılaştırma işleci bekleniyor"));
        QString op = tokens_[pos_++].text;
        if ((op == u"<" || op == u">" || op == u"!") && atSymbol("=")) {
            op += u'=';
            ++pos_;
        } else if (op == u"<" && atSymbol(">")) {
            op = QStringLiteral("<>");
            ++pos_;
        }
        if (op == u"=")
            n->op = NodeT::Eq;
        else if (op == u"<>" || op == u"!=")
            n->op = NodeT::Ne;
        else if (op == u"<")
            n->op = NodeT::Lt;
        else if (op == u">")
            n->op = NodeT::Gt;
        else if (op == u"<=")
            n->op = NodeT::Le;
        else if (op == u">=")
            n->op = NodeT::Ge;
        else
            fail(QStringLiteral("bilinmeyen işleç '%1'").arg(op));
        n->right = operand<NodeT>();
        return n;
    }
    template <typename NodeT>
    typename NodeT::Operand operand()
    {
        typename NodeT::Operand o;
        if (pos_ >= tokens_.size())
            fail(QStringLiteral("değer eksik"));
        const SqlToken &t = tokens_[pos_];
        bool negative = false;
        if (t.kind == SqlToken::Symbol && (t.text == u"-" || t.text == u"+") && pos_ + 1 < tokens_.size() &&
            tokens_[pos_ + 1].kind == SqlToken::Number) {
            negative = t.text == u"-";
            ++pos_;
        }
        const SqlToken &v = tokens_[pos_];
        switch (v.kind) {
        case SqlToken::String: {
            QString s = tokenText(v);
            if (s.startsWith(u'N') || s.startsWith(u'n'))
                s = s.mid(1);
            s = s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            o.literal = s;
            break;
        }
        case SqlToken::Number: {
            const QString s = (negative ? QStringLiteral("-") : QString()) + v.text;
            bool ok = false;
            const qlonglong i = s.toLongLong(&ok);
            if (ok) {
                o.literal = i;
            } else {
                const double d = s.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("sayı değil: %1").arg(s));
                o.literal = d;
            }
            break;
        }
        case SqlToken::Word:
            if (isWord(v, "NULL")) {
                o.literal = QVariant();
            } else if (isWord(v, "TRUE") || isWord(v, "FALSE")) {
                o.literal = isWord(v, "TRUE") ? 1 : 0;
            } else {
                o.isField = true;
                o.name = v.text;
            }
            break;
        case SqlToken::Quoted:
            o.isField = true;
            o.name = v.text;
            break;
        default: fail(QStringLiteral("beklenmeyen '%1'").arg(tokenText(v)));
        }
        ++pos_;
        return o;
    }

    QString text_;
    QVector<SqlToken> tokens_;
    int pos_ = 0;
};

} // namespace tov::db::detail
