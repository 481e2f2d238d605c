#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvTextComposer.h"

#include <QObject>
#include <QString>

#include <optional>

class ComposerScreen;

// The editor's commands on the current page as a whole (delete the selected
// element, empty the page, delete its background, layout or layout boxes,
// border or shadow on every photo, the layout cycle, a new text) and the
// photo tray's delete and information commands. The destructive ones ask
// first. The editor makes it; the commands change the working document and
// have the editor draw the page again.
class ComposerPageCommands : public QObject {
    Q_OBJECT
public:
    explicit ComposerPageCommands(ComposerScreen &editor);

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

private:
    void removeLayoutOfCurrentPage();
    void effectOnAllCommand(bool border, bool remove, const QString &title, const QString &text);
    void stackCallbackRepaint(const KvElementComposerPtr &selected, bool saveUndo = true);

    ComposerScreen &m_editor;
};
