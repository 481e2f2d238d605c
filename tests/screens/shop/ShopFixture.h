#pragma once

// A fake lab, a window with the application's navigator and routes, and
// fresh shop state for each test.

#include "support/LabFixture.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/DragDropComposer.h"
#include "generik_widget/KvImageCache.h"
#include "main/MainInit.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTest>

// Pushes `screen` and keeps what it is popped with (parameters, not lambda
// captures: the coroutine outlives the expression that starts it).
inline QCoro::Task<> awaitResult(Navigator *nav, QWidget *screen, QVariant *result, bool *done)
{
    *result = co_await nav->pushForResult(screen);
    *done = true;
}

class ShopTest : public LabTest {
protected:
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;

    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        KvImageCache::resetForTests();
        KvImageCache::setCacheDirectory(docs.filePath(QStringLiteral("image-cache")));
        StaticBreadCrumpManager::resetForTests();
        KvStaticCatalogs::resetForTests();
        ShopHandOver::resetForTests();
        window = std::make_unique<QWidget>();
        window->resize(1400, 900);
        nav = new Navigator(window.get());
        nav->resize(1400, 900);
        nav->setRoutes(MainInit::routeTable());
        // The first screen is never popped: a plain one stands beneath.
        auto *base = new QWidget;
        base->setObjectName(QStringLiteral("base"));
        nav->push(base);
        window->show();
        KvWindowMetrics::setMainWindow(window.get());
    }

    void TearDown() override
    {
        closeDialogs();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvWindowMetrics::resetForTests();
        Navigator::setRoot(nullptr);
        LabTest::TearDown();
    }

    template <class T> T *top() const { return qobject_cast<T *>(nav->top()); }

    template <class Pred> bool waitFor(Pred pred, int ms = kvWaitLimitMs) { return QTest::qWaitFor(pred, ms); }

    QList<QDialog *> dialogs() const
    {
        QList<QDialog *> out;
        QList<QWidget *> roots = QApplication::topLevelWidgets();
        for (QWidget *root : roots) {
            QList<QDialog *> found = root->findChildren<QDialog *>();
            if (auto *d = qobject_cast<QDialog *>(root))
                found << d;
            for (QDialog *d : found)
                if (d->objectName() == "kvMessageDialog" && d->isVisible() && !out.contains(d))
                    out << d;
        }
        return out;
    }
    // The texts of the open message dialogs ("|" between labels).
    QString dialogText() const
    {
        QString out;
        for (QDialog *d : dialogs())
            for (QLabel *l : d->findChildren<QLabel *>())
                out += l->text() + "|";
        return out;
    }
    void closeDialogs()
    {
        for (QDialog *d : dialogs()) {
            d->reject();
            d->deleteLater();
        }
    }
};
