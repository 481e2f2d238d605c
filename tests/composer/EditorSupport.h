#pragma once

// Shared pieces of the editor tests: generated photos, the demo photo book
// of the fake lab, and a window with a navigator to open the editor in.

#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/models/KvPhoto.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/parts/ComposerChrome.h"
#include "composer/parts/ComposerInput.h"
#include "composer/parts/ComposerPageCommands.h"
#include "composer/parts/ComposerPageDrops.h"
#include "composer/parts/ComposerPanelHost.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
#include "composer/parts/ComposerStyling.h"
#include "composer/parts/ComposerTransformBox.h"
#include "support/KvTestUtil.h"
#include "widgets/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace editortest {

// A photo file and its thumbnail, painted in the given colour with a band so
// crops and filters show on pixels.
inline KvPhotoPtr makePhoto(const QString &folder, const QString &name, QColor color, QSize full = QSize(1200, 800),
                            QSize thumb = QSize(300, 200))
{
    QDir().mkpath(folder);
    // A small landscape: sky in the colour, a sun, two ranges of hills.
    QImage image(full, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, full.height());
        sky.setColorAt(0, color.lighter(170));
        sky.setColorAt(1, color);
        p.fillRect(image.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 244, 214));
        p.drawEllipse(QPointF(full.width() * 0.7, full.height() * 0.3), full.height() * 0.1, full.height() * 0.1);
        for (int layer = 0; layer < 2; ++layer) {
            QPainterPath hills;
            const double base = full.height() * (0.62 + 0.14 * layer);
            hills.moveTo(0, full.height());
            for (int x = 0; x <= full.width(); x += full.width() / 24)
                hills.lineTo(x, base - std::sin(x * (0.006 + 0.004 * layer) + layer) * full.height() * 0.08);
            hills.lineTo(full.width(), full.height());
            p.setBrush(color.darker(170 + 60 * layer));
            p.drawPath(hills);
        }
    }
    const QString orig = folder + QLatin1Char('/') + name + QStringLiteral(".jpg");
    const QString tmb = folder + QLatin1Char('/') + name + QStringLiteral("_tmb.jpg");
    image.save(orig, "JPG", 92);
    image.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(tmb, "JPG", 92);
    return std::make_shared<KvPhoto>(name, orig, full.width(), full.height(), tmb, thumb.width(), thumb.height());
}

inline ProductVariationsModel photoBookVariant(qint64 id = 1011)
{
    ProductVariationsModel v;
    v.idProduct = id;
    v.description = QStringLiteral("Fotolibro 30x20");
    v.photoType = 3;
    v.cover = 1;
    v.coverType = 1;
    v.doShowAutocompose = 1;
    v.minSheets = 12;
    v.maxSheets = 40;
    return v;
}

inline ProductDetailsModel photoBook()
{
    ProductDetailsModel p;
    p.id = 101;
    p.description = QStringLiteral("Fotolibro Classico");
    return p;
}

// Every editor has finished its loaders and its composition, and no
// picture is still on its way.
inline bool editorsIdle()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *editor = qobject_cast<ComposerScreen *>(w); editor && !editor->isSettled())
            return false;
    return ComposerImageStore::instance().pendingLoads() == 0;
}

// What keeps the editors busy, for the message of a wait that failed.
inline std::string busyEditors()
{
    QStringList busy;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *editor = qobject_cast<ComposerScreen *>(w); editor && !editor->isSettled())
            busy << QStringLiteral("an editor (%1) is still working").arg(editor->isVisible() ? "shown" : "hidden");
    if (const int loads = ComposerImageStore::instance().pendingLoads())
        busy << QStringLiteral("%1 pictures are still loading").arg(loads);
    return busy.join(QStringLiteral("; ")).toStdString();
}

// Until the editors are idle and the events their last work posted (the
// repaint, the undo snapshot, the change signal) have run. Those may start
// more work, hence the rounds. An editor that never settles fails the test.
inline void settle()
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QTest::qWaitFor(editorsIdle, kvWaitLimitMs)) << busyEditors();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The editor the door opens over the navigator's top screen; null when the
// door asked the editor that holds the document and waits for the answer.
inline ComposerScreen *openEditor(Navigator *navigator, ComposerScreen::Args args)
{
    QWidget *before = navigator->top();
    ComposerScreen::open(before, std::move(args));
    QWidget *top = navigator->top();
    return top != before ? qobject_cast<ComposerScreen *>(top) : nullptr;
}

// The test is over: the editors still up go with their window, and nobody
// is asked about their work, which no road of the application dropped.
inline void letGoOfEditors(Navigator *navigator)
{
    if (navigator)
        for (QWidget *screen : navigator->screens())
            DragDropComposer::releaseDocument(screen);
}

// A 1440 x 900 window holding a navigator, as the main window does.
struct EditorWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;

    EditorWindow(QSize size = QSize(1440, 900))
    {
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        navigator->push(new QLabel(QStringLiteral("below")));
        window->show();
    }
    ~EditorWindow() { letGoOfEditors(navigator); }
    EditorWindow(const EditorWindow &) = delete;
    EditorWindow &operator=(const EditorWindow &) = delete;
    // Opens an editor through the door, as every road does; null when the
    // door asks first and the new editor is not up yet.
    ComposerScreen *open(ComposerScreen::Args args)
    {
        return openEditor(navigator, std::move(args));
    }
};

inline QList<QDialog *> messageDialogs()
{
    QList<QDialog *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w);
            d && d->objectName() == QLatin1String("kvMessageDialog") && d->isVisible())
            out << d;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w);
            d && d->objectName() == QLatin1String("kvMessageDialog") && d->isVisible() && !out.contains(d))
            out << d;
    return out;
}

inline QString dialogTexts()
{
    QString out;
    for (QDialog *d : messageDialogs())
        for (QLabel *l : d->findChildren<QLabel *>())
            out += l->text() + QLatin1Char('|');
    return out;
}

// Presses the dialog button with that text; false when there is none.
inline bool pressDialogButton(const QString &text)
{
    for (QDialog *d : messageDialogs())
        if (auto *b = d->findChild<QAbstractButton *>(QStringLiteral("kvDialogButton_") + text)) {
            b->click();
            return true;
        }
    return false;
}

// Opens another book over an editor whose unsaved work the customer gives
// up: "SI" to the door's question; the new editor once it is up.
inline ComposerScreen *openGivingUp(EditorWindow &w, ComposerScreen::Args args)
{
    QWidget *before = w.navigator->top();
    ComposerScreen::open(before, std::move(args));
    ComposerScreen *opened = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            pressDialogButton(QStringLiteral("SI"));
            QWidget *top = w.navigator->top();
            opened = top != before ? qobject_cast<ComposerScreen *>(top) : nullptr;
            return opened != nullptr;
        },
        kvWaitLimitMs));
    return opened;
}

inline void closeDialogs()
{
    for (QDialog *d : messageDialogs()) {
        d->done(QDialog::Rejected);
        d->deleteLater();
    }
}

// A payload of the panels released over the canvas at a scene point, as a
// drag from a panel ends.
inline void dropOnCanvas(ComposerScreen *editor, const QMimeData &mime, QPointF scenePos)
{
    QWidget *viewport = editor->canvas()->viewport();
    const QPoint at = editor->canvas()->mapFromScene(scenePos);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &event);
}

// The centre of a layout box of the page shown, in scene points.
inline QPointF boxCentre(ComposerScreen *editor, int box)
{
    ComposerCanvasItem *item = editor->canvas()->itemFor(QStringLiteral("photo:%1").arg(box));
    EXPECT_TRUE(item) << "no layout box " << box;
    return item ? item->sceneBoundingRect().center() : QPointF();
}

} // namespace editortest
