#pragma once

#include "composer/stylePanels/KvColorPickerDialog.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QVariantAnimation;

// The selection state of one swatch of a colour card.
class StateController {
public:
    bool isSelected = false;
    QColor color = Qt::white;

    void Selected() { isSelected = true; }
};

// What a colour card shows and what was chosen on it. The owning panel
// controller puts a colour in (`color` + SelectFromColor) and reads `color`
// back after the card's onChanged.
class ColorComposerPikerController {
public:
    static constexpr int kStates = 12;

    std::optional<QColor> color;
    std::array<StateController, kStates> swatchStates;

    // Unselects every swatch, then selects the first whose colour equals
    // `wanted` in all four components; `color` is left alone.
    void SelectFromColor(const QColor &wanted);
    void UnSelect();
    // The index of the selected swatch state, -1 when none.
    int selectedIndex() const;
};

// One swatch: a rounded box in its colour with a check mark while selected.
class ButtonColorComposer : public QAbstractButton {
    Q_OBJECT
public:
    ButtonColorComposer(StateController *state, QColor color, QColor edgeColor, std::function<void(QColor)> onTap,
                        QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    bool showsCheckMark() const;
    // Black on light colours and on the transparent swatch, white otherwise.
    QColor checkMarkColor() const;
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animateHover(bool hover);

    StateController *m_state;
    QColor m_color;
    QColor m_edgeColor;
    std::function<void(QColor)> m_onTap;
    bool m_isHover = false;
    double m_fillOpacity = 1.0;
    QVariantAnimation *m_hover = nullptr;
};

// The small colour card of the styling panels: a title, eleven swatches and
// a "+" button that opens the colour picker.
class ColorComposerPiker : public QWidget {
    Q_OBJECT
public:
    // The swatches as laid out, left to right, top to bottom: colour, border
    // colour and the index of the swatch state each one uses.
    struct Swatch {
        QRgb color;
        QRgb edge;
        int state;
    };
    static std::array<Swatch, 11> layoutFor(bool withTransparent);

    ColorComposerPiker(ColorComposerPikerController *controller, std::function<void()> onChanged, const QString &title,
                       bool withTransparent, QWidget *parent = nullptr);

    ColorComposerPikerController *controller() const { return m_controller; }
    bool withTransparent() const { return m_withTransparent; }
    QColor pickedColor() const { return m_pickedColor; }
    const QList<ButtonColorComposer *> &swatches() const { return m_swatches; }
    QAbstractButton *plusButton() const { return m_plus; }
    // The picker while it is open.
    KvColorPickerDialog *pickerDialog() const { return m_dialog; }

    // A swatch tap: select it, take its colour, tell the owner.
    void applyColor(const QColor &color);
    // The "+" tap: remembers the colour and opens the picker.
    void getButtonColorIcon();
    // The picker's answer: confirmed takes the picked colour, dismissed puts
    // back the colour from before the "+" tap; the owner hears of both.
    void finishPicker(bool confirmed);
    // Redraws after the owner changed the controller.
    void refresh();

private:
    ColorComposerPikerController *m_controller;
    std::function<void()> m_onChanged;
    bool m_withTransparent;
    QColor m_pickedColor = Qt::black;
    QColor m_previousColor = Qt::transparent;
    QList<ButtonColorComposer *> m_swatches;
    QAbstractButton *m_plus = nullptr;
    QPointer<KvColorPickerDialog> m_dialog;
};
