#pragma once
// The item's photo of the touch layout, enlarged.
#include <QDialog>

class QLabel;
class QPixmap;
class QPushButton;

class TdlgTSPicture : public QDialog {
    Q_OBJECT
public:
    explicit TdlgTSPicture(QWidget *parent = nullptr);

    void SetPicture(const QPixmap &picture);

    QLabel *Image1 = nullptr;
    QPushButton *btnClose = nullptr;
};
