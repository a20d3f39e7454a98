#pragma once
// The printers of the print system (CUPS destinations) and a drop-down list of them with the
// default printer selected.
#include <QComboBox>
#include <QString>
#include <QStringList>

namespace tov::print {

// Destination names ("name" or "name/instance") in the print system's order; empty when the
// print system cannot be reached.
QStringList availablePrinters();
// The default destination; empty when there is none.
QString defaultPrinter();

// The printer list of the raw-printing dialogs: filled when first shown (or by refill()), the
// default printer selected, else the first one.
class TPrnComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TPrnComboBox(QWidget *parent = nullptr);
    void refill();
    // Exactly that name, else the last entry containing it (case-insensitive); false when none.
    bool selectPrinter(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool filled_ = false;
};

} // namespace tov::print
