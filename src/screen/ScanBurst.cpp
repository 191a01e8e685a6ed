/*
 * Sorts keystrokes into typed keys and scanned codes by their timing alone. Key holds printable
 * keys in held_ and settles the run on an Enter, another key or a pause; Flush settles it when no
 * further key comes. Both measure the pause from lastMs_, the time of the last held key.
 */
#include "screen/ScanBurst.h"

#include "platform/clock/Clock.h"

#include <Qt>

namespace screen {

namespace {

qint64 NowMs() { return Clock::Now().toMSecsSinceEpoch(); }

bool IsPrintable(int key, const QString &text) {
    return !TScanBurst::IsEnter(key) && text.size() == 1 && text.at(0).isPrint();
}

} // namespace

TScanBurst::TScanBurst() : TScanBurst(Settings{}) {}

TScanBurst::TScanBurst(Settings settings) : settings_(settings) {}

bool TScanBurst::IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// With a gap of 30 and the last key at 100, 130 still continues the run and 131 breaks it,
// matching FlushDue.
bool TScanBurst::Continues(qint64 msecs) const {
    const qint64 gap = msecs - lastMs_;
    return gap >= 0 && gap <= settings_.maxGapMs;
}

void TScanBurst::Release(QList<Output> &out) {
    for (const Held &h : held_) out.append({Output::Kind::Typed, h.key, h.text});
    held_.clear();
}

QList<TScanBurst::Output> TScanBurst::Key(int key, const QString &text, qint64 msecs) {
    QList<Output> out;
    // This must precede the Enter test: a late Enter then finds nothing held and comes out as a
    // typed key.
    if (!held_.isEmpty() && !Continues(msecs)) Release(out);
    if (IsPrintable(key, text)) {
        held_.append({key, text});
        lastMs_ = msecs;
        return out;
    }
    if (IsEnter(key) && held_.size() >= settings_.minLength) {
        QString code;
        for (const Held &h : held_) code += h.text;
        held_.clear();
        out.append({Output::Kind::Code, 0, code});
        return out;
    }
    Release(out);
    out.append({Output::Kind::Typed, key, text});
    return out;
}

QList<TScanBurst::Output> TScanBurst::Key(int key, const QString &text) { return Key(key, text, NowMs()); }

QList<TScanBurst::Output> TScanBurst::Flush(qint64 msecs) {
    QList<Output> out;
    if (!held_.isEmpty() && !Continues(msecs)) Release(out);
    return out;
}

QList<TScanBurst::Output> TScanBurst::Flush() { return Flush(NowMs()); }

} // namespace screen
