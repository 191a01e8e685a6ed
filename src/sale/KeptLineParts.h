#pragma once
// What each line of the sale adds to a walk over all of its lines (a sum, a
// list), kept from one walk to the next: a line still holding the stored
// values it held at the last walk is not read again, its part of then is
// used once more. A sale of hundreds of lines with one line changed has one
// line read.
#include "platform/data/DataSet.h"

#include <QVariant>
#include <QVector>
#include <cstdint>
#include <utility>
#include <vector>

template <class Part>
class TKeptLineParts {
public:
    // Walks the records from the first in the order shown and hands use the
    // part of each, in that order. read gives the part of the current
    // record: it runs for a record changed since the last walk, and for
    // every record when key (whatever the parts depend on besides the
    // records' values) differs from the last walk's. The position stays
    // where it was; no record may be in edit.
    template <class Read, class Use>
    void Walk(TDataSet &records, uint64_t key, Read read, Use use) {
        if (key != m_key) {
            m_kept.clear();
            m_key = key;
        }
        TDisabledControls quiet(records, true);
        size_t at = 0;
        bool keeping = true;
        for (records.First(); !records.Eof(); records.Next(), ++at) {
            // A held copy of a record's values shares their data until the
            // record changes: a change writes into data of its own.
            QVector<QVariant> values = records.CurrentRecordValues();
            keeping = keeping && !values.isEmpty();
            if (keeping && at < m_kept.size() && m_kept[at].values.constData() == values.constData()) {
                use(std::as_const(m_kept[at].part));
                continue;
            }
            Part part = read();
            use(std::as_const(part));
            if (!keeping) continue;
            if (at < m_kept.size())
                m_kept[at] = {std::move(values), std::move(part)};
            else
                m_kept.push_back({std::move(values), std::move(part)});
        }
        // Without values to hold for a record, positions are not matched
        // next time.
        if (!keeping)
            m_kept.clear();
        else if (at < m_kept.size())
            m_kept.erase(m_kept.begin() + std::ptrdiff_t(at), m_kept.end());
    }
    // The next walk reads every record.
    void Forget() { m_kept.clear(); }

private:
    struct Kept {
        QVector<QVariant> values;
        Part part;
    };
    std::vector<Kept> m_kept;
    uint64_t m_key = ~uint64_t(0);
};
