#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "services/models/FontFamilyModel.h"
#include "services/models/FontSizeModel.h"

#include <functional>
#include <optional>
#include <vector>

// Everything the text panel shows and where its next text box goes. The
// editor makes one when it opens, so the values and the placement counters
// outlive every rebuild of the panel and every page change.
class TextPanelController {
public:
    using UpdateFn = std::function<void(const KvElementComposerPtr &element, ElementUpdate update)>;
    using InsertFn = std::function<void(const KvTextComposerPtr &element)>;
    using DeleteFn = std::function<void()>;

    static constexpr int kDefaultFamily = 0; // "Open Sans"
    static constexpr int kDefaultSize = 5; // "16"
    static const QStringList &fontSizes();

    TextPanelController(DeleteFn onDelete, UpdateFn onUpdate);

    double nextLeft = 20;
    double nextTop = 20;
    std::vector<FontFamilyModel> listFontFamily;
    std::vector<FontSizeModel> listFontSize;
    KvElementComposerPtr textElement;
    int selectedFamily = kDefaultFamily;
    int selectedSize = kDefaultSize;
    // The size of the held text when no entry names it (a text drawn in
    // proportion to its page): written back until the customer picks a size.
    QString heldSize;
    QString textInput;
    bool isBold = false;
    bool isItalic = false;
    qint64 decoration = 0; // 0 none, 2 underline
    qint64 alignment = 0; // 0 left, 1 centre, 2 right
    UpdateFn onUpdate;
    InsertFn onInsert;
    DeleteFn onDelete;
    ColorComposerPikerController backgroundPalette;
    ColorComposerPikerController textPalette;
    // Set by the panel while it is shown: whether its text input has the
    // keyboard focus (the editor's keys leave the page alone then).
    std::function<bool()> textHasFocus;

    void OnSelected(const KvElementComposerPtr &element);
    void OnUnSelected();
    void updatecontroller();
    void clearcontroller();
    // After any control changed a value: writes the held text (a detached
    // default one when nothing is held) and reports update kind 0.
    void updatetxt();
    void updatetxtElement();
    // The held text's style after its text was written; none for other kinds.
    std::optional<TextProperties> gettextproperties();
    // A new box at the counters with the panel's text and style, handed to onInsert.
    void addtxtElement();
    // The add button: refused with the alert text on a page with a graphic
    // layout (counters untouched), otherwise addtxtElement. False when refused.
    bool addTextBox(const std::function<void(const QString &)> &alert);
    bool IsFocused() const { return textHasFocus && textHasFocus(); }

    static const QString graphicLayoutRefusal;

private:
    KvTextComposerPtr heldText() const;
    void writeInto(KvTextComposer &text) const;
};
