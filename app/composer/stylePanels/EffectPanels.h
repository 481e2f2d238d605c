#pragma once

#include "composer/models/KvElementComposer.h"

#include <QWidget>

#include <functional>

class AppButton;
class BordersPanelController;
class ColorComposerPiker;
class QLineEdit;
class QSlider;
class ShadowPanelController;

// The left panel of borders: remove or apply the border of the selected
// photo or text, its thickness and its colour.
class BordersPanel : public QWidget {
    Q_OBJECT
public:
    // `reselect` selects an element again through the editor's selection.
    BordersPanel(BordersPanelController *controller, int width, int height, int buttonHeight,
                 std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent = nullptr);

    void refresh();
    // "Elimina bordo" or "Applica bordo", for the selected element.
    QString buttonText() const;
    void getDeleteBorder();

    AppButton *button() const { return m_button; }
    QSlider *slider() const { return m_slider; }
    QLineEdit *input() const { return m_input; }
    ColorComposerPiker *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    BordersPanelController *m_controller;
    std::function<void(const KvElementComposerPtr &)> m_reselect;
    AppButton *m_button = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_input = nullptr;
    ColorComposerPiker *m_card = nullptr;
};

// The left panel of shadows: remove or apply the shadow of the selected
// photo (and of the photos selected with it), its opacity and its colour.
class ShadowPanel : public QWidget {
    Q_OBJECT
public:
    ShadowPanel(ShadowPanelController *controller, int width, int height,
                std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent = nullptr);

    void refresh();
    QString buttonText() const;
    void getDeleteShadow();

    AppButton *button() const { return m_button; }
    QSlider *slider() const { return m_slider; }
    QLineEdit *input() const { return m_input; }
    ColorComposerPiker *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ShadowPanelController *m_controller;
    std::function<void(const KvElementComposerPtr &)> m_reselect;
    AppButton *m_button = nullptr;
    QSlider *m_slider = nullptr;
    QLineEdit *m_input = nullptr;
    ColorComposerPiker *m_card = nullptr;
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
