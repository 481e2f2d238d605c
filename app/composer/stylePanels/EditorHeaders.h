#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvTextComposer.h"

#include <QWidget>

#include <functional>

class IconTextButton;
class TextPanelController;

// The bar above the page: which one shows for a panel code and selection,
// the rules behind its buttons, and the bars themselves.
namespace editorheaders {

enum class Bar { Page, Photo, Text, Cover, Layouts, Background, Cliparts };

Bar barFor(ComposerPanel panel, const KvElementComposerPtr &selected);
QString barName(Bar bar);

// What the bars need of the editor.
struct Operations {
    std::function<void(ComposerPanel panel)> tapPanel;
    std::function<void()> deleteSelection;
    std::function<void(const KvElementComposerPtr &)> reselect;
    std::function<void(const QString &text)> alert; // "Azione non possibile"
    std::function<void()> deleteBackground;
    std::function<void(const KvPhoto &)> setBackground;
    std::function<void(const KvElementComposerPtr &)> editPhoto;
    std::function<void(const KvTextComposerPtr &)> insertText;
};

extern const QString kEditRefusal;
extern const QString kBackgroundRefusal;
extern const QString kShadowOnShapeRefusal;

// "Ombra": refuses a photo with a shape, else switches the selection's
// shadow flag on and asks for the shadow panel.
void tapShadow(const KvElementComposerPtr &selected, const Operations &ops);
// "Bordo": switches a photo's or text's border flag on and asks for the
// borders panel.
void tapBorder(const KvElementComposerPtr &selected, const Operations &ops);
void tapEdit(const KvElementComposerPtr &selected, const Operations &ops);
void tapUseAsBackground(const KvElementComposerPtr &selected, const Operations &ops);

// The photo bar: delete, edit, background, shapes, frames, filters, shadow,
// border and, with a selection, properties.
class PhotoHeader : public QWidget {
    Q_OBJECT
public:
    PhotoHeader(int width, int height, Operations ops, QWidget *parent = nullptr);
    // The button with this text (or, for the icon-only ones, "delete" and
    // "edit"), none when the bar does not show it.
    IconTextButton *button(const QString &key) const;

private:
    Operations m_ops;
};

// The text bar: hands the insert operation to the text panel's controller and
// offers "Elimina box di testo".
class TextHeader : public QWidget {
    Q_OBJECT
public:
    TextHeader(int width, int height, Operations ops, TextPanelController *textController, QWidget *parent = nullptr);
};

// The design bar: one delete button.
class ClipartsHeader : public QWidget {
    Q_OBJECT
public:
    ClipartsHeader(int width, int height, Operations ops, QWidget *parent = nullptr);
};

// An empty white bar (page, layouts, cover and background bars).
QWidget *emptyHeader(Bar bar, int width, int height, QWidget *parent = nullptr);

} // namespace editorheaders
