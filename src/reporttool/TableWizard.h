#pragma once
// TFReportingTableWizard ("Tablo/View Seç"): writes a report SQL without typing it. The user picks
// a table or view of the report's data connection, ticks the fields to show, orders them and
// chooses up to six sort fields; OK gives the SELECT text.
#include "StdForms/FormML.h"
#include "platform/db/Connection.h"

#include <QStringList>
#include <array>

class QAction;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace tov::reporttool {

class TFReportingTableWizard : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFReportingTableWizard(QWidget *parent = nullptr);

    // Shows the wizard over the connection; OK puts the built SELECT into Result, Cancel leaves
    // it as it was.
    static void ShowWizard(tov::db::Connection &Cnn, QString &Result);

    QComboBox *txtTables = nullptr;
    QPushButton *btnRefresh = nullptr;
    QTabWidget *pages = nullptr;
    QListWidget *lstFields = nullptr;
    QListWidget *lstVisibleFlds = nullptr;
    QAction *actUp = nullptr, *actDown = nullptr, *actRemove = nullptr;
    QPushButton *btnUp = nullptr, *btnDown = nullptr, *btnRemove = nullptr;
    std::array<QComboBox *, 6> txtSort{};
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void setConnection(tov::db::Connection *connection) { FCnn = connection; }
    // Fills the table list from the connection; a chosen table that is no longer there is cleared.
    void RefreshTables();
    // The fields of the chosen table fill both lists.
    void TableChanged();
    void FieldItemChanged(QListWidgetItem *item);
    void MoveUp();
    void MoveDown();
    void RemoveSelected();
    void UpdateActions();
    // The SELECT of the choices.
    QString BuildSql() const;

    // The entries as one comma-separated text; an entry with a blank, comma or double quote is
    // written in double quotes (a quote inside doubled).
    static QString CommaText(const QStringList &entries);

private:
    QStringList chosen() const;
    QListWidgetItem *allItem() const;
    void appendChosen(const QString &field);
    tov::db::Connection *FCnn = nullptr;
    QStringList fields_; // the chosen table's fields in the connection's order
    bool filling_ = false;
};

} // namespace tov::reporttool
