/*
 * Declares a widget that is a view over a TextPanelController: the controls are created once and
 * kept as plain pointers, and the accessors hand them out so that code outside the panel can reach
 * a single control. The panel holds no style values of its own, so a change made in the controller
 * needs a refresh() before it can be seen here.
 */
#pragma once

#include <QWidget>

#include <functional>

class AppButton;
class AppInputDropDown;
class ColorComposerPiker;
class QAbstractButton;
class QPlainTextEdit;
class TextPanelController;

// The left panel of texts: adds free text boxes and edits the text and the
// style of the selected one. Every value lives in its controller; refresh()
// shows them.
class TextPanel : public QWidget {
    Q_OBJECT
public:
    TextPanel(TextPanelController *controller, int width, int height, int topHeight,
              std::function<void(const QString &)> alert, QWidget *parent = nullptr);
    ~TextPanel() override;

    void refresh();

    // Defined out of line because AppButton is only forward declared here, and turning its pointer
    // into a QAbstractButton needs the full type.
    QAbstractButton *addButton() const;
    QPlainTextEdit *textInput() const { return m_text; }
    AppInputDropDown *familyDropDown() const { return m_family; }
    AppInputDropDown *sizeDropDown() const { return m_size; }
    QAbstractButton *boldToggle() const { return m_toggles[0]; }
    QAbstractButton *italicToggle() const { return m_toggles[1]; }
    QAbstractButton *underlineToggle() const { return m_toggles[2]; }
    // The index is the controller's alignment code, 0 left, 1 centre, 2 right; it is not range
    // checked, so pass no other value.
    QAbstractButton *alignToggle(int alignment) const { return m_align[alignment]; }
    ColorComposerPiker *textCard() const { return m_textCard; }
    ColorComposerPiker *backgroundCard() const { return m_bgCard; }
    QAbstractButton *deleteArea() const { return m_delete; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TextPanelController *m_controller;
    std::function<void(const QString &)> m_alert;
    AppButton *m_add = nullptr;
    QPlainTextEdit *m_text = nullptr;
    AppInputDropDown *m_family = nullptr;
    AppInputDropDown *m_size = nullptr;
    // The order is bold, italic, underline, and the three accessors above depend on it.
    QAbstractButton *m_toggles[3] = {};
    QAbstractButton *m_align[3] = {};
    ColorComposerPiker *m_textCard = nullptr;
    ColorComposerPiker *m_bgCard = nullptr;
    QAbstractButton *m_delete = nullptr;
};
