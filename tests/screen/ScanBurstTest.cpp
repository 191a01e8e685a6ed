/*
 * Feeds keys with their times to TScanBurst and checks which come out as one scanned code and
 * which as typed keys. Keys are held while the next one may still belong to the same fast run.
 * Enter within the gap turns a run that is long enough into a Code, and otherwise the held keys
 * come out as Typed in their order. Most cases go through Feed, which also flushes as a timer
 * would; the remaining tests check when a flush is due, the settings and the use of the clock.
 */
#include "screen/ScanBurst.h"
#include "platform/clock/Clock.h"
#include "support/CaseName.h"

#include <Qt>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace screen;
using Out = TScanBurst::Output;

namespace {

struct Ev {
    int key;
    QString text;
    qint64 ms;
};

// Qt's key codes for Latin letters are those of the capitals, so 'a' gives 65, while digits and
// signs keep their own code.
int KeyOf(QChar c) { return c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()); }

// The characters of text, the first at start and each next one step ms later.
std::vector<Ev> Keys(const QString &text, qint64 start, qint64 step) {
    std::vector<Ev> evs;
    for (qsizetype i = 0; i < text.size(); ++i) evs.push_back({KeyOf(text[i]), QString(text[i]), start + i * step});
    return evs;
}
Ev EnterAt(qint64 ms) { return {Qt::Key_Return, QStringLiteral("\r"), ms}; }
Ev EscAt(qint64 ms) { return {Qt::Key_Escape, QStringLiteral("\x1b"), ms}; }

std::vector<Ev> operator+(std::vector<Ev> a, const std::vector<Ev> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Ev> operator+(std::vector<Ev> a, const Ev &b) {
    a.push_back(b);
    return a;
}

std::vector<Out> Typed(const QString &text) {
    std::vector<Out> outs;
    for (QChar c : text) outs.push_back({Out::Kind::Typed, KeyOf(c), QString(c)});
    return outs;
}
Out TypedEnter() { return {Out::Kind::Typed, Qt::Key_Return, QStringLiteral("\r")}; }
Out TypedEsc() { return {Out::Kind::Typed, Qt::Key_Escape, QStringLiteral("\x1b")}; }
// A code stands for a whole run and not for one key, so its key is 0.
Out Code(const QString &code) { return {Out::Kind::Code, 0, code}; }

std::vector<Out> operator+(std::vector<Out> a, const std::vector<Out> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Out> operator+(std::vector<Out> a, const Out &b) {
    a.push_back(b);
    return a;
}

// Feeds the events, calling Flush every 10 ms in between as the form's timer
// would, and a last Flush long after the end.
std::vector<Out> Feed(TScanBurst &burst, const std::vector<Ev> &evs) {
    std::vector<Out> outs;
    auto take = [&outs](const QList<Out> &got) { outs.insert(outs.end(), got.begin(), got.end()); };
    qint64 timer = evs.empty() ? 0 : evs.front().ms;
    for (const Ev &e : evs) {
        // Ticks run only at times before the event, so a flush due at the very moment of a key
        // does not come ahead of it. The timer is not reset per key: with keys 5 ms apart it ticks
        // at every second one.
        for (; timer < e.ms; timer += 10)
            if (burst.Holding()) take(burst.Flush(timer));
        take(burst.Key(e.key, e.text, e.ms));
    }
    // Brings out a run that never got its Enter. It is called even when nothing is held, and then
    // must add nothing.
    take(burst.Flush((evs.empty() ? 0 : evs.back().ms) + 10'000));
    return outs;
}

std::string Describe(const std::vector<Out> &outs) {
    std::string s;
    for (const Out &o : outs) s += (o.kind == Out::Kind::Code ? "code(" : "typed(") + o.text.toStdString() + ") ";
    return s;
}

struct BurstCase {
    const char *name;
    std::vector<Ev> events;
    std::vector<Out> expected;
};

void PrintTo(const BurstCase &c, std::ostream *os) { *os << c.name; }

class Burst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(Burst, SeparatesScansFromTypedKeys) {
    TScanBurst burst; // 30 ms gap, 4 characters at least
    const std::vector<Out> got = Feed(burst, GetParam().events);
    EXPECT_EQ(got, GetParam().expected) << Describe(got);
    // Whatever the case, no key may remain held after the last flush, or it would be lost to the
    // form.
    EXPECT_FALSE(burst.Holding());
}

const QString kEan = QStringLiteral("9555000010012");

// The 13 digits at 5 ms from 1000 end at 1060, so Enter at 1065 is in time. At 30 ms they end at
// 1360 and Enter comes at 1390, so each gap is exactly the limit and still counts. In the case
// with the clock going back, "34" starts a new run of two keys; taken as one run, "1234" would
// have been long enough for a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, Burst,
    ::testing::Values(
        BurstCase{"FastRunWithEnterIsOneCode", Keys(kEan, 1000, 5) + EnterAt(1065), {Code(kEan)}},
        BurstCase{"GapAtTheLimitStillOneCode", Keys(kEan, 1000, 30) + EnterAt(1390), {Code(kEan)}},
        BurstCase{"SlowTypingStaysTyped", Keys(QStringLiteral("1001"), 1000, 200) + EnterAt(1900),
                  Typed(QStringLiteral("1001")) + TypedEnter()},
        BurstCase{"ShortFastRunIsTyped", Keys(QStringLiteral("12"), 1000, 5) + EnterAt(1010),
                  Typed(QStringLiteral("12")) + TypedEnter()},
        BurstCase{"SlowEnterAfterFastRunIsTyped", Keys(kEan, 1000, 5) + EnterAt(1500), Typed(kEan) + TypedEnter()},
        BurstCase{"FastRunWithoutEnterIsGivenBackTyped", Keys(kEan, 1000, 5), Typed(kEan)},
        BurstCase{"TypedPrefixThenScanStaySeparate",
                  Keys(QStringLiteral("3*"), 1000, 250) + Keys(kEan, 2000, 4) + EnterAt(2052),
                  Typed(QStringLiteral("3*")) + Code(kEan)},
        BurstCase{"KeyTypedAfterAScanIsTyped",
                  Keys(kEan, 1000, 5) + EnterAt(1065) + Keys(QStringLiteral("5"), 1400, 0) + EnterAt(1800),
                  std::vector<Out>{Code(kEan)} + Typed(QStringLiteral("5")) + TypedEnter()},
        BurstCase{"TwoScansBackToBackAreTwoCodes",
                  Keys(kEan, 1000, 5) + EnterAt(1065) + Keys(QStringLiteral("4006381333931"), 1070, 5) + EnterAt(1135),
                  {Code(kEan), Code(QStringLiteral("4006381333931"))}},
        BurstCase{"OtherKeyEndsAFastRunInOrder", Keys(QStringLiteral("12345"), 1000, 5) + EscAt(1030),
                  Typed(QStringLiteral("12345")) + TypedEsc()},
        BurstCase{"ClockGoingBackBreaksTheRun",
                  Keys(QStringLiteral("12"), 1000, 5) + Keys(QStringLiteral("34"), 900, 5) + EnterAt(910),
                  Typed(QStringLiteral("1234")) + TypedEnter()},
        BurstCase{"PauseInsideARunSplitsOffTheTypedPart",
                  Keys(QStringLiteral("77"), 1000, 5) + Keys(kEan, 1200, 5) + EnterAt(1265),
                  Typed(QStringLiteral("77")) + Code(kEan)}),
    [](const auto &info) { return std::string(info.param.name); });

// With a gap of 30 ms a key at 1030 would still join the one at 1000, so 1031 is the first moment
// at which the held key may be given back.
TEST(ScanBurst, HeldKeysWaitForTheGapAndAreDueRightAfterIt) {
    TScanBurst burst;
    EXPECT_TRUE(burst.Key('1', QStringLiteral("1"), 1000).isEmpty());
    EXPECT_TRUE(burst.Holding());
    EXPECT_EQ(burst.FlushDue(), 1031);
    EXPECT_TRUE(burst.Flush(1030).isEmpty()) << "a scanner's next key may still come";
    EXPECT_EQ(burst.Flush(burst.FlushDue()), (QList<Out>{{Out::Kind::Typed, '1', QStringLiteral("1")}}));
    EXPECT_FALSE(burst.Holding());
    EXPECT_TRUE(burst.Flush(5000).isEmpty());
}

TEST(ScanBurst, SettingsSetTheGapAndTheShortestCode) {
    // The keys are 50 ms apart and only two, so the defaults of 30 ms and 4 characters would give
    // them back as typed.
    TScanBurst burst({/*maxGapMs=*/60, /*minLength=*/2});
    const std::vector<Out> got = Feed(burst, Keys(QStringLiteral("42"), 1000, 50) + EnterAt(1100));
    EXPECT_EQ(got, std::vector<Out>{Code(QStringLiteral("42"))}) << Describe(got);
}

TEST(ScanBurst, TakesTheTimeFromTheClockService) {
    Clock::Set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    TScanBurst burst;
    QList<Out> got;
    for (QChar c : kEan) {
        // Without a time argument Key asks the clock, which moves 3 ms per key and so stays well
        // within the gap.
        got += burst.Key(KeyOf(c), QString(c));
        Clock::Advance(3);
    }
    // The other tests end a scan with Key_Return; the keypad's Key_Enter has to close it too.
    got += burst.Key(Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(got, (QList<Out>{Code(kEan)}));

    got = burst.Key('7', QStringLiteral("7"));
    EXPECT_TRUE(got.isEmpty());
    // Far beyond the gap, so the flush without a time must find the 7 due.
    Clock::Advance(500);
    got += burst.Flush();
    // The clock is set through static calls, so the time from above would outlast this test. It is
    // replaced before the last check.
    Clock::Set(QDateTime());
    EXPECT_EQ(got, (QList<Out>{{Out::Kind::Typed, '7', QStringLiteral("7")}}));
}

} // namespace
