#include "reporttool/SqlMemo.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tov::reporttool {

namespace {

class SqlHighlighter : public QSyntaxHighlighter {
public:
    explicit SqlHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc)
    {
        keyword_.setForeground(QColor(0, 0, 160));
        keyword_.setFontWeight(QFont::Bold);
        literal_.setForeground(QColor(160, 0, 160));
        comment_.setForeground(QColor(0, 128, 0));
        comment_.setFontItalic(true);
        number_.setForeground(QColor(0, 128, 128));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        static const QRegularExpression words(
            QStringLiteral("\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|AS|ON|JOIN|INNER|LEFT|RIGHT|OUTER|FULL|CROSS|GROUP|BY|"
                           "ORDER|HAVING|UNION|ALL|DISTINCT|TOP|PERCENT|CASE|WHEN|THEN|ELSE|END|LIKE|BETWEEN|EXISTS|INSERT|"
                           "INTO|VALUES|UPDATE|SET|DELETE|ASC|DESC|WITH|NOLOCK|ISNULL|SUM|COUNT|MIN|MAX|AVG|CAST|CONVERT)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression numbers(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
        for (auto it = words.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), keyword_);
        }
        for (auto it = numbers.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), number_);
        }
        // Literals and comments last, over what they contain; a literal may go on to the next line.
        int i = previousBlockState() == 1 ? 0 : -1;
        int start = 0;
        setCurrentBlockState(0);
        for (int p = 0; p < text.size(); ++p) {
            if (i >= 0) {
                if (text[p] == u'\'') {
                    if (p + 1 < text.size() && text[p + 1] == u'\'') {
                        ++p;
                        continue;
                    }
                    setFormat(start, p - start + 1, literal_);
                    i = -1;
                }
                continue;
            }
            if (text[p] == u'\'') {
                i = p;
                start = p;
            } else if (text[p] == u'-' && p + 1 < text.size() && text[p + 1] == u'-') {
                setFormat(p, int(text.size()) - p, comment_);
                return;
            }
        }
        if (i >= 0) {
            setFormat(start, int(text.size()) - start, literal_);
            setCurrentBlockState(1);
        }
    }

private:
    QTextCharFormat keyword_, literal_, comment_, number_;
};

} // namespace

class SqlMemoGutter : public QWidget {
public:
    explicit SqlMemoGutter(SqlMemo *memo) : QWidget(memo->edit_), memo_(memo) {}
    QSize sizeHint() const override { return {memo_->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { memo_->paintGutter(event); }

private:
    SqlMemo *memo_;
};

// The editor's viewport margin is protected: a small subclass sets it.
class SqlEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::setViewportMargins;
};

SqlMemo::SqlMemo(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *edit = new SqlEdit(this);
    edit_ = edit;
    edit_->setObjectName(QStringLiteral("FMemo"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    edit_->setFont(font);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    new SqlHighlighter(edit_->document());
    gutter_ = new SqlMemoGutter(this);
    footer_ = new QLabel(this);
    footer_->setObjectName(QStringLiteral("FMemoFooter"));
    layout->addWidget(edit_, 1);
    layout->addWidget(footer_);

    const auto relayout = [this, edit] {
        edit->setViewportMargins(gutterWidth(), 0, 0, 0);
        const QRect cr = edit_->contentsRect();
        gutter_->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
    };
    connect(edit_, &QPlainTextEdit::blockCountChanged, this, relayout);
    connect(edit_, &QPlainTextEdit::updateRequest, this, [this, relayout](const QRect &rect, int dy) {
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
        relayout();
    });
    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateFooter(); });
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!setting_)
            emit textEdited();
    });
    relayout();
    updateFooter();
}

void SqlMemo::setText(const QString &text)
{
    setting_ = true;
    edit_->setPlainText(text);
    setting_ = false;
    updateFooter();
}

int SqlMemo::gutterWidth() const
{
    int digits = 1;
    for (int max = qMax(1, edit_->blockCount()); max >= 10; max /= 10)
        ++digits;
    return 8 + edit_->fontMetrics().horizontalAdvance(u'9') * qMax(2, digits);
}

void SqlMemo::paintGutter(QPaintEvent *event)
{
    auto *edit = static_cast<SqlEdit *>(edit_);
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), QColor(240, 240, 240));
    painter.setPen(Qt::gray);
    painter.setFont(edit_->font());
    QTextBlock block = edit->firstVisibleBlock();
    int top = qRound(edit->blockBoundingGeometry(block).translated(edit->contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(edit->blockBoundingGeometry(block).height());
        if (block.isVisible())
            painter.drawText(0, top, gutter_->width() - 4, height, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

void SqlMemo::updateFooter()
{
    const QTextCursor c = edit_->textCursor();
    footer_->setText(QStringLiteral("%1: %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

QString SqlMemo::footerText() const { return footer_->text(); }

} // namespace tov::reporttool
