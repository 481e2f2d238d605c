/*
 * Checks the notifier that gathers marks of changed areas and emits them as one signal on a later
 * turn of the event loop. Each test marks some areas, runs processEvents to let the turn happen
 * and looks at what arrived. The notifier is a single shared instance, so the fixture resets it
 * before and after each test to keep pending marks from leaking.
 */
#include "support/KvTestReset.h"
#include "utils/KvChanges.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class KvChangesTest : public ::testing::Test {
protected:
    void SetUp() override { kvResetForTests(); }
    void TearDown() override { kvResetForTests(); }
};

TEST_F(KvChangesTest, MarksOfOneTurnGiveOneSignalWithTheirUnion)
{
    QSignalSpy spy(&KvChanges::instance(), &KvChanges::changed);
    KvChanges::markDirty(KvChanges::Document);
    // Document is marked twice and Selection and Page once, yet the union names each area one
    // time.
    KvChanges::markDirty(KvChanges::Selection | KvChanges::Page);
    KvChanges::markDirty(KvChanges::Document);
    EXPECT_EQ(spy.count(), 0) << "delivered synchronously";

    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<KvChanges::Areas>(), KvChanges::Document | KvChanges::Selection | KvChanges::Page);

    // A later turn starts afresh, and an empty mark schedules nothing.
    KvChanges::markDirty({});
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    KvChanges::markDirty(KvChanges::Cart);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<KvChanges::Areas>(), KvChanges::Areas(KvChanges::Cart));
}

TEST_F(KvChangesTest, AMarkDuringDeliveryGoesToTheNextTurn)
{
    QList<KvChanges::Areas> seen;
    // Serves as the context of the connection. It is destroyed before seen, which the lambda holds
    // by reference, and the connection to the shared notifier ends with it.
    QObject receiver;
    QObject::connect(&KvChanges::instance(), &KvChanges::changed, &receiver, [&](KvChanges::Areas areas) {
        seen << areas;
        if (areas & KvChanges::Undo)
            KvChanges::markDirty(KvChanges::Document);
    });
    KvChanges::markDirty(KvChanges::Undo);
    // Two turns are run: the first delivers Undo, whose handler marks Document, and the second
    // delivers that mark on its own.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QList<KvChanges::Areas>{KvChanges::Undo, KvChanges::Document}));
}

TEST_F(KvChangesTest, ResetDropsPendingMarks)
{
    QSignalSpy spy(&KvChanges::instance(), &KvChanges::changed);
    KvChanges::markDirty(KvChanges::User);
    KvChanges::resetForTests();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    // A mark after the reset must schedule a delivery again, and it must carry Catalogue alone,
    // without the dropped User.
    KvChanges::markDirty(KvChanges::Catalogue);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<KvChanges::Areas>(), KvChanges::Areas(KvChanges::Catalogue));
}

// A view in the house form: persistent child, idempotent refresh() from the
// shared state, connected once.
int sharedCount = 0;

class CountView : public QLabel {
public:
    CountView()
    {
        // Passing the view as context ends the connection when the view is destroyed, so the
        // shared notifier cannot call into a dead one.
        connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
            if (areas & KvChanges::Cart)
                refresh();
        });
        refresh();
    }
    void refresh()
    {
        ++refreshes;
        setText(QString::number(sharedCount));
    }
    int refreshes = 0;
};

TEST_F(KvChangesTest, AViewRefreshedFromItShowsTheChange)
{
    sharedCount = 1;
    CountView view;
    EXPECT_EQ(view.text(), QStringLiteral("1"));
    sharedCount = 3;
    KvChanges::markDirty(KvChanges::Cart);
    KvChanges::markDirty(KvChanges::Cart | KvChanges::User);
    KvChanges::markDirty(KvChanges::Page);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.text(), QStringLiteral("3"));
    // One refresh comes from the constructor and one from the turn, although Cart was marked twice
    // in it.
    EXPECT_EQ(view.refreshes, 2);
    KvChanges::markDirty(KvChanges::Page);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.refreshes, 2) << "an area the view does not show leaves it alone";
}

} // namespace
