#pragma once
// Two standard list forms that serve the others: TFFormList "Form Listesi" edits the FORMLAR rows
// (a form's settings) with their FORMDETAY rows, TFSabitler "Sabitler" edits the selectable
// constants of the setup table OPTIONS. The constants lookups of a form are combo boxes whose
// list is the data module's TSABITLER: PrepareConstantLookups gives them their section filter
// and F3 (the constants editor in selection mode).
#include "StdForms/DataControls.h"
#include "StdForms/StdDev.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tov::stdforms {

class TFFormList : public TFStdDev {
    Q_OBJECT
public:
    explicit TFFormList(QWidget *parent = nullptr);

    QTabWidget *PCFormList = nullptr;
    tov::core::TDDSet *tFormDetay = nullptr;
    DataControls *Controls = nullptr;
    // The record page's editors by column name.
    QHash<QString, QWidget *> Editors;

    void FormCreate() override;
    void tDBGNewRecord() override;
    void tDBGAfterScroll() override;
    void Panel5Click();
    // Deletes every FORMDETAY row of the current form, after a confirmation.
    void cxButton1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TFSabitler : public TFStdDev {
    Q_OBJECT
public:
    explicit TFSabitler(QWidget *parent = nullptr);
    void FormCreate() override;
    void tDBGBeforePost() override;
};

// The section of a constants lookup bound to field of the dataset named dataSetName.
QString ConstantsSection(const QString &dataSetName, const QString &fieldName);
// The condition of a section's active constants.
QString ConstantsCondition(const QString &section);

// A combo box that lists the constants of its section: the bound dataset's name and field name
// give the section; a chosen constant's NAME is written into the bound field.
class ConstantsLookup : public QObject {
    Q_OBJECT
public:
    ConstantsLookup(QComboBox *box, tov::db::DataSet *bound, const QString &fieldName);
    QComboBox *box() const { return box_; }
    // The section filter of TSABITLER and the box's items from it.
    void Filter();
    // F3: the constants editor in selection mode on the section.
    void ChooseConstant();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void write();
    QComboBox *box_;
    QPointer<tov::db::DataSet> bound_;
    QString field_;
};

// Prepares every ConstantsLookup of the form (at the form's creation): TSABITLER opened, no
// header row, the hint shown.
void PrepareConstantLookups(QWidget *form);

// Registers "TFFormList" and "TFSabitler" for the openers.
void InstallFormSettingsEditors();

} // namespace tov::stdforms
