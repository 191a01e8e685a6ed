#include "ui/QtUiService.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Gavo Front Pos System"));
    ui::QtUiService uiService;
    ui::Install(&uiService);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Gavo Front Pos System"));
    w.setCentralWidget(new QLabel(QStringLiteral("Gavo Front Pos System")));
    w.show();
    return app.exec();
}
