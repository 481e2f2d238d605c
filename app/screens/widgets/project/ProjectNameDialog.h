#pragma once

#include "widgets/KvModalDialog.h"

#include <QString>

class AppButton;
class AppInput;

// The small dialog of the saved projects screen that asks for a name (the
// clone's new name, the export's file name): a title, one bordered field of
// at most 50 characters, and two grey buttons. The name starts as the given
// one and follows every change of the field, so an untouched field keeps it.
class ProjectNameDialog : public KvModalDialog {
    Q_OBJECT
public:
    struct Args {
        QString title;
        QString label;
        // The name before any typing.
        QString initialName;
        // Shown in the empty field.
        QString hint;
        QString cancelText;
        QString confirmText;
    };

    ProjectNameDialog(Args args, QWidget *context);

    QString name() const { return m_name; }
    AppInput *input() const { return m_input; }
    AppButton *confirmButton() const { return m_confirm; }
    // While the confirmed work runs, a second press does nothing.
    void setWorking(bool working) { m_working = working; }
    bool isWorking() const { return m_working; }

Q_SIGNALS:
    void confirmed();

private:
    QString m_name;
    AppInput *m_input = nullptr;
    AppButton *m_confirm = nullptr;
    bool m_working = false;
};
