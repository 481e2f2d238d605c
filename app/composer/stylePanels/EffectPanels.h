#pragma once

#include "composer/models/KvElementComposer.h"

#include <QWidget>

#include <functional>

class AppButton;
class BordersPanelController;
class ColorComposerPiker;
class ColorComposerPikerController;
class QLineEdit;
class QSlider;
class ShadowPanelController;

// What the borders and shadow panels share: a remove/apply button, one value
// row (slider, input that applies at every change, unit) and a colour card.
class EffectPanel : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString objectName;
        int buttonHeight = 50;
        QString valueTitle;
        double min = 0;
        double max = 0;
        QString unit;
        QString cardTitle;
        ColorComposerPikerController *palette = nullptr;
        std::function<void(double)> onSlider;
        std::function<void(const QString &)> onTyped;
        std::function<void()> onColour;
    };

    virtual void refresh() = 0;
    virtual QString buttonText() const = 0;

    AppButton *button() const { return m_button; }
    QSlider *slider() const { return m_slider; }
    QLineEdit *input() const { return m_input; }
    ColorComposerPiker *card() const { return m_card; }

protected:
    EffectPanel(const Setup &setup, int width, int height, std::function<void(const KvElementComposerPtr &)> reselect,
                QWidget *parent);
    void showEvent(QShowEvent *event) override;
    virtual void onButton() = 0;
    // Shows the value, its text and the card.
    void showValues(double value, const QString &text);

    std::function<void(const KvElementComposerPtr &)> m_reselect;
    AppButton *m_button = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_input = nullptr;
    ColorComposerPiker *m_card = nullptr;
};

// The left panel of borders: remove or apply the border of the selected
// photo or text, its thickness and its colour.
class BordersPanel : public EffectPanel {
    Q_OBJECT
public:
    // `reselect` selects an element again through the editor's selection.
    BordersPanel(BordersPanelController *controller, int width, int height, int buttonHeight,
                 std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent = nullptr);

    void refresh() override;
    // "Elimina bordo" or "Applica bordo", for the selected element.
    QString buttonText() const override;
    void getDeleteBorder() { onButton(); }

protected:
    void onButton() override;

private:
    BordersPanelController *m_controller;
};

// The left panel of shadows: remove or apply the shadow of the selected
// photo (and of the photos selected with it), its opacity and its colour.
class ShadowPanel : public EffectPanel {
    Q_OBJECT
public:
    ShadowPanel(ShadowPanelController *controller, int width, int height,
                std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent = nullptr);

    void refresh() override;
    QString buttonText() const override;
    void getDeleteShadow() { onButton(); }

protected:
    void onButton() override;

private:
    ShadowPanelController *m_controller;
};

// The removal and re-application rules of the two panels' buttons, without
// a window. Each acts on the editor's selected element and answers whether
// it changed something (the caller then selects the element again).
namespace effectbuttons {
bool hasBorder(const KvElementComposerPtr &element);
bool hasShadow(const KvElementComposerPtr &element);
// Removes the selected element's border only; applies turns the flag on.
bool toggleBorder(const KvElementComposerPtr &selected);
// Removes the selected photo's shadow and that of the other multi-selected
// photos of the current page; applying turns the selected photo's flag on.
bool toggleShadow(const KvElementComposerPtr &selected);
} // namespace effectbuttons
