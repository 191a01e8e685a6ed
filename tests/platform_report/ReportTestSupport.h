#pragma once
// Sales, lines and serial numbers in memory for the report tests, a stub
// print command, and the PDF read back as text.
#include "platform/data/DataSet.h"
#include "platform/report/Report.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <utility>
#include <vector>

namespace reporttest {

inline QString L(const char *s) { return QString::fromUtf8(s); }

// A row of print as the page text shows it: each text at its column.
inline QString Cols(std::initializer_list<std::pair<int, const char *>> pieces) {
    QString row;
    for (const auto &[col, text] : pieces) {
        if (row.size() < col) row += QString(col - row.size(), QLatin1Char(' '));
        row += QString::fromUtf8(text);
    }
    return row;
}

struct SaleTables {
    TMemTable sales{L("qrySales")}, lines{L("qrySalesDtl")}, serials{L("qrySubDtl")};

    // linked: the lines follow the sales, the serial numbers the lines.
    explicit SaleTables(bool linked = true) {
        sales.FieldDefs = {{L("S_TRANSNO"), TFieldType::ftInteger},
                           {L("S_RCPTNO"), TFieldType::ftString, 10},
                           {L("S_DATETIME"), TFieldType::ftDateTime},
                           {L("S_NET"), TFieldType::ftFloat}};
        sales.CreateDataSet();
        AddSale(1, "R0001", QDateTime(QDate(2024, 3, 5), QTime(14, 7)), 1234.5);
        AddSale(2, "R0002", QDateTime(QDate(2024, 3, 6), QTime(9, 30)), -12.3);

        lines.FieldDefs = {{L("L_TRANSNO"), TFieldType::ftInteger},
                           {L("L_SEQ"), TFieldType::ftInteger},
                           {L("L_DESC"), TFieldType::ftString, 20},
                           {L("L_AMT"), TFieldType::ftFloat}};
        lines.CreateDataSet();
        AddLine(1, 1, "Water", 2.0);
        AddLine(1, 2, "Bread", 1232.5);
        AddLine(2, 1, "Milk", -12.3);

        serials.FieldDefs = {{L("SN_TRANSNO"), TFieldType::ftInteger},
                             {L("SN_SEQ"), TFieldType::ftInteger},
                             {L("SN_NO"), TFieldType::ftString, 20}};
        serials.CreateDataSet();
        for (const char *sn : {"SN-A", "SN-B"}) {
            serials.Append();
            serials.FieldByName(L("SN_TRANSNO"))->SetAsInteger(1);
            serials.FieldByName(L("SN_SEQ"))->SetAsInteger(1);
            serials.FieldByName(L("SN_NO"))->SetAsString(L(sn));
            serials.Post();
        }
        if (linked) {
            lines.SetMasterSource(&sales, L("S_TRANSNO"), L("L_TRANSNO"));
            serials.SetMasterSource(&lines, L("L_TRANSNO;L_SEQ"), L("SN_TRANSNO;SN_SEQ"));
        }
        sales.First();
    }
    void AddSale(int no, const char *rcpt, const QDateTime &at, double net) {
        sales.Append();
        sales.FieldByName(L("S_TRANSNO"))->SetAsInteger(no);
        sales.FieldByName(L("S_RCPTNO"))->SetAsString(L(rcpt));
        sales.FieldByName(L("S_DATETIME"))->SetAsDateTime(at);
        sales.FieldByName(L("S_NET"))->SetAsFloat(net);
        sales.Post();
    }
    void AddLine(int no, int seq, const char *desc, double amt) {
        lines.Append();
        lines.FieldByName(L("L_TRANSNO"))->SetAsInteger(no);
        lines.FieldByName(L("L_SEQ"))->SetAsInteger(seq);
        lines.FieldByName(L("L_DESC"))->SetAsString(L(desc));
        lines.FieldByName(L("L_AMT"))->SetAsFloat(amt);
        lines.Post();
    }
};

inline bool HavePdfToText() { return !QStandardPaths::findExecutable(L("pdftotext")).isEmpty(); }

// The PDF's text laid out as on paper; pages are separated by form feeds.
inline QString PdfText(const QString &pdf) {
    QProcess p;
    p.start(L("pdftotext"), {L("-layout"), pdf, L("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return L("<pdftotext failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A print command that records its arguments and keeps a copy of the file.
// behaviour: "ok", "fail" (exit 3 with a message) or "sleep".
inline QString WriteStubLp(const TempDir &dir, const char *behaviour) {
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '" +
                        dir.File(L("args.txt")).toUtf8() +
                        "'\n"
                        "for last; do :; done\n";
    const QByteArray b(behaviour);
    if (b == "fail")
        script += "echo 'lp: The printer or class does not exist.' >&2\nexit 3\n";
    else if (b == "sleep")
        script += "sleep 30\n";
    else
        script += "cp \"$last\" '" + dir.File(L("printed.pdf")).toUtf8() + "'\n";
    const QString path = dir.Write(L("lp"), script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace reporttest
