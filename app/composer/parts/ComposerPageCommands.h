#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"
#include "composer/ComposerGeometry.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

#include <QObject>
#include <QString>

#include <optional>

class ComposerPageDrawing;
class QWidget;

// The editor's commands on the current page as a whole (delete the selected
// element, empty the page, delete its background, layout or layout boxes,
// border or shadow on every photo, the layout cycle, a new text) and the
// photo tray's delete and information commands. The destructive ones ask
// first. The editor makes it; the commands change the working document and
// have the editor draw the page again; the selection's part of a command is
// asked by signal.
class ComposerPageCommands : public QObject {
    Q_OBJECT
public:
    // The page drawing, the editor's arguments, product design and measures
    // as they stand, and the window the questions open over.
    struct Deps {
        ComposerPageDrawing &drawing;
        const ComposerArgs &args;
        const ComposerDesign &design;
        const FittedSizes &sizes;
        const ComposerAreas &areas;
        QWidget *dialogParent = nullptr;
    };

    explicit ComposerPageCommands(Deps deps, QObject *parent = nullptr);

    void callBackAddPage();
    void callBackDelPage();
    void callBackDeleteElementInPage();
    void callBackClearPage();
    void callBackDelBackGround();
    void callBackDelLayout();
    void callBackBorderAll();
    void callBackShadowAll();
    void callBackChangeLayOut();
    void callBackInsertTextInPage(const KvTextComposerPtr &text);
    // The tray photo's files are deleted only inside the project's folder.
    void callBackDelPhotoInPanel(const KvPhoto &photo);
    void callBackZommPhotoInPanel(const KvPhoto &photo);
    // Asks, then removes a layout box of the current page ("photo" or "text";
    // a text box takes its text with it).
    void askDeleteBox(const QString &kind, int index);
    void deleteBox(bool photo, int index);
    void callAlert(const QString &text);
    // 1 (after telling the customer) when the current page has a graphic layout.
    std::optional<int> alert_page_wit_fixed_layout();

Q_SIGNALS:
    // A page was added or deleted: the price counts the pages again.
    void pagesChanged();
    // The page changed under the selection: it is cleared and the page drawn.
    void selectionClearRequested();
    // An element the command put in the page is to be selected.
    void selectRequested(const KvElementComposerPtr &element);
    // A photo leaves its layout box and becomes a free element.
    void photoDetachRequested(const KvPhotoComposerPtr &photo);
    // A layout was set in the current page.
    void layoutSetInPage(bool repaint);
    // The photo tray lost a photo.
    void photoListChanged(const KvPhotoListPtr &photos);

private:
    void removeLayoutOfCurrentPage();
    void effectOnAllCommand(bool border, bool remove, const QString &title, const QString &text);
    // After a command that changed the page's elements: the lower layer is
    // drawn again and the selection cleared.
    void pageChangedUnderSelection();

    Deps m_deps;
};
