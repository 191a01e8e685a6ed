#pragma once
// Stands for the second customer screen and notes what the till shows on it;
// it is the view while it exists.
#include "devices/MediaScreen.h"

#include <QStringList>

struct RecordingMediaView : devices::IMediaScreenView {
    RecordingMediaView() { devices::ShowMediaScreenView(*this); }
    ~RecordingMediaView() override { devices::RemoveMediaScreenView(*this); }
    RecordingMediaView(const RecordingMediaView &) = delete;
    RecordingMediaView &operator=(const RecordingMediaView &) = delete;

    QStringList texts; // "line1|line2"
    QStringList photos;
    QList<QList<devices::TMediaGridColumn>> columns;
    QList<bool> grid;
    void ShowDisplayText(const QString &line1, const QString &line2) override {
        texts << line1 + QLatin1Char('|') + line2;
    }
    void ShowPhoto(const QString &file) override { photos << file; }
    void SetGridColumns(const QList<devices::TMediaGridColumn> &c) override { columns << c; }
    void ShowGrid(bool visible) override { grid << visible; }
};
