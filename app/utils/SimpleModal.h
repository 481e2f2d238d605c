#pragma once

#include "widgets/KvModalDialog.h"

class QAbstractButton;

// A warning dialog headed "Attenzione" with a round orange close button and
// the given view as its body. It changes nothing; it only closes.
class SimpleModal : public KvModalDialog {
    Q_OBJECT
public:
    SimpleModal(QWidget *body, QWidget *context = nullptr);
    QAbstractButton *closeButton() const { return m_close; }
    QWidget *body() const { return m_body; }

private:
    QAbstractButton *m_close = nullptr;
    QWidget *m_body = nullptr;
};
