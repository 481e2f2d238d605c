#pragma once

#include "composer/ComposerGeometry.h"
#include "composer/PreviewRun.h"

#include <QWidget>

#include <functional>

class AppButton;
class IconTextButton;
class QHBoxLayout;
class QLabel;

// The editor's toolbar: the way home, the page menu, automatic composition,
// undo and redo, alignment and sizing, the format change, the overview and
// saving. It shows what it is told in refresh() and asks for everything
// through its signals; the editor carries the requests out.
class ComposerToolbar : public QWidget {
    Q_OBJECT
public:
    // What the page menu ("Pagine") offers.
    enum class PageCommand { Clear, Add, Delete, DeleteBackground, DeleteLayout };

    struct State {
        bool saved = false;
        bool canUndo = false;
        bool canRedo = false;
        bool showAutoCompose = false;
        bool showChangeFormat = false;
    };

    ComposerToolbar(int height, double leftBarWidth, QWidget *parent = nullptr);

    void refresh(const State &state);

Q_SIGNALS:
    void homeRequested();
    void pageCommandRequested(ComposerToolbar::PageCommand command);
    void autoComposeRequested();
    // -1 one step back, 1 one step forward.
    void undoRedoRequested(int step);
    void alignRequested(composergeometry::AlignCommand command);
    void changeFormatRequested();
    void overviewRequested();
    void saveRequested();

private:
    IconTextButton *tool(const QString &icon, const QString &tip, std::function<void()> action);
    QWidget *group(std::initializer_list<QWidget *> widgets);
    QWidget *pagesMenuButton();
    void addAlignTools(QHBoxLayout *row);
    QWidget *saveBox(int height);

    AppButton *m_saveButton = nullptr;
    QWidget *m_unsavedDot = nullptr;
    IconTextButton *m_undoButton = nullptr;
    IconTextButton *m_redoButton = nullptr;
    QWidget *m_autoComposeGroup = nullptr;
    QWidget *m_changeFormatGroup = nullptr;
};

// Shown in place of the toolbar while page previews are rendered: the
// progress and the button that stops the run.
class ComposerPreviewBar : public QWidget {
    Q_OBJECT
public:
    ComposerPreviewBar(int height, QWidget *parent = nullptr);

    void refresh(const QString &progress, PreviewRun run);

Q_SIGNALS:
    void stopRequested();

private:
    QLabel *m_progress = nullptr;
    AppButton *m_stop = nullptr;
};
