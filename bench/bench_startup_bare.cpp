// The reference of the start-up benchmark, built on its own so that it loads only what a bare Qt
// program loads: a QApplication showing one dialog. When the dialog is shown it writes
// "SHOWN <resident memory in kB>" on stdout and ends at once.
#include "bench_startup_probe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ReportWhenShown report(QStringLiteral("BareLogin"));
    app.installEventFilter(&report);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("BareLogin"));
    dialog.setWindowTitle(QStringLiteral("Login"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Kodu"), &dialog));
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPushButton(QStringLiteral("Tamam"), &dialog));
    dialog.show();
    return app.exec();
}
