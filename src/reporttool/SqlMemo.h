#pragma once
// The report SQL editor: a fixed-pitch text with SQL words highlighted, line numbers in a gutter
// at the left and the cursor's line and column in a footer.
#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

namespace tov::reporttool {

class SqlMemo : public QWidget {
    Q_OBJECT
public:
    explicit SqlMemo(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return edit_; }
    QString text() const { return edit_->toPlainText(); }
    void setText(const QString &text);
    QString footerText() const;

signals:
    // The user changed the text (not setText).
    void textEdited();

private:
    friend class SqlMemoGutter;
    void paintGutter(QPaintEvent *event);
    int gutterWidth() const;
    void updateFooter();

    QPlainTextEdit *edit_ = nullptr;
    QWidget *gutter_ = nullptr;
    QLabel *footer_ = nullptr;
    bool setting_ = false;
};

} // namespace tov::reporttool
