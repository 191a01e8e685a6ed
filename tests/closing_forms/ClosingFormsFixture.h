#pragma once
// The demo till for the closing's forms: its home with the page templates,
// a print command that keeps what it was given, outside programs as stub
// scripts, and the page windows (preview, printer dialog) standing in.
#include "payment/forms/u_80ColRc.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "support/ScreenLogicFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace closingforms {

// A day end that stops leaves its screen open for the cashier to read and
// close: once the screen waits again (its run over, Close usable, nothing
// shown over it), it is closed as Close would. Does nothing to a screen that
// closed by itself.
template <typename Form>
void CloseWhenRunOver(Form &form) {
    QPointer<Form> guard(&form);
    auto *poll = new QTimer(&form);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, &form, [guard] {
        if (guard && !guard->Timer1->isActive() && guard->btnCancel->isEnabled() &&
            QApplication::activeModalWidget() == guard.data())
            guard->reject();
    });
    poll->start();
}

inline QString FileText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The PDF read back as text with its layout kept.
inline QString PdfFileText(const QString &pdf) {
    QProcess p;
    p.start(S("pdftotext"), {S("-layout"), pdf, S("-")});
    if (!p.waitForFinished(30000)) return S("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lines of the text with their blanks squeezed (a reader of a PDF puts
// blanks by the glyphs' places).
inline QStringList SqueezedLines(const QString &text) {
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) out << line.simplified();
    return out;
}

// Stands for the preview window and the printer dialog while it exists.
struct RecordingPageWindows : IPageReportWindows {
    RecordingPageWindows() { UsePageReportWindows(this); }
    ~RecordingPageWindows() override { UsePageReportWindows(nullptr); }
    RecordingPageWindows(const RecordingPageWindows &) = delete;
    RecordingPageWindows &operator=(const RecordingPageWindows &) = delete;

    QStringList previewed; // the previewed reports' texts
    int printDialogs = 0;
    int dialogCopies = 1;
    bool dialogAnswer = true;
    void Preview(report::TReport &r) override { previewed << r.PageTexts().join(QLatin1Char('\n')); }
    bool PrintDialog(report::TPrintTarget &t) override {
        ++printDialogs;
        t.copies = dialogCopies;
        return dialogAnswer;
    }
};

class ClosingFormsFixture : public DemoTill {
protected:
    QString Rights() const override { return S("POSLGI POSEND"); }

    QString Home() const { return SysSettings().Paths.AppPath; }
    void Kelv(const QString &section, const QString &key, const QString &value) {
        SysSettings().Paths.KelvIniFile->WriteString(section, key, value);
    }

    // An executable script in the home.
    QString Script(const QString &name, const QString &body) {
        const QString path = Home() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(("#!/bin/sh\n" + body).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // A print command that records its arguments (one a line) in lp-args.txt
    // of the home and keeps a copy of the file it was given as lp-copy.pdf;
    // the queue is FRONT80.
    void StubPrintCommand() {
        const QString script = Script(S("lp-stub.sh"), S("printf '%s\\n' \"$@\" > '%1lp-args.txt'\n"
                                                         "for last in \"$@\"; do :; done\n"
                                                         "cp \"$last\" '%1lp-copy.pdf'\n")
                                                           .arg(Home()));
        Kelv(S("HARDWARE SETTING"), S("80 COLUMN PRINT COMMAND"), script);
        Kelv(S("HARDWARE SETTING"), S("80 COLUMN PRINTER"), S("FRONT80"));
    }
    QStringList PrintArgs() const {
        return FileText(Home() + S("lp-args.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString PrintedText() const { return PdfFileText(Home() + S("lp-copy.pdf")); }
    void ForgetPrint() {
        QFile::remove(Home() + S("lp-args.txt"));
        QFile::remove(Home() + S("lp-copy.pdf"));
    }

    // A text file of the home, lines ended by CR LF as the readings write them.
    void WriteText(const QString &relative, const QStringList &lines) {
        const QString path = Home() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString &l : lines) f.write((l + S("\r\n")).toUtf8());
    }
};

} // namespace closingforms
