#pragma once

#include <QDialog>

class QFrame;
class QVBoxLayout;

// A modal dialog drawn as a card over its dimmed window: a click on the
// dimmed area outside the card dismisses it (rejected). Open it with
// open() and await QDialog::finished; it deletes itself soon after it has
// finished.
class KvModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit KvModalDialog(QWidget *context, double cornerRadius = 12);

    QFrame *card() const { return m_card; }
    QVBoxLayout *cardLayout() const { return m_cardLayout; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void coverWindow();

    QWidget *m_context = nullptr;
    QFrame *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
};
