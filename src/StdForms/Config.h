#pragma once
// TFConfig: the parameter editor. A standard list form over CONFIG on the main connection, opened
// through the form opener with a filter on SECTIONSTR/KEYNAME so that the user sees the settings
// of one feature or one computer. Closing it empties the parameter cache, so a value edited here
// is read from CONFIG at its next read. Rows are edited on the record page.
#include "StdForms/StdDev.h"

class QLabel;
class QLineEdit;

namespace tov::stdforms {

class TFConfig : public TFStdDev {
    Q_OBJECT
public:
    explicit TFConfig(QWidget *parent = nullptr);

    // The database the list comes from.
    QLabel *LDB = nullptr;

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void PCChange() override;
    void RecordNoShow() override;

    // The record page's editor of a list field (CONFIGID, PROGNAME, SECTIONSTR, KEYNAME,
    // VALUESTR); null for any other name.
    QLineEdit *RecordEditor(const QString &fieldName) const;

private:
    // Shows the current row on the record page; editable while the row is being edited or added.
    void showRecord();
    QList<QLineEdit *> editors_;
};

} // namespace tov::stdforms
