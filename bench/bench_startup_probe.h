#pragma once
// Shared by both sides of the start-up benchmark: when the widget of that name is shown, the
// process writes "SHOWN <resident memory in kB>" on stdout and ends at once (its start-up is
// what is measured, not its tear-down).
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

class ReportWhenShown : public QObject {
public:
    explicit ReportWhenShown(const QString &name) : name_(name) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == name_ && watched->isWidgetType()) {
            long rss = 0;
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        rss = line.mid(6).trimmed().split(' ').value(0).toLong();
            std::printf("SHOWN %ld\n", rss);
            std::fflush(stdout);
            ::_exit(0);
        }
        return false;
    }

private:
    QString name_;
};
