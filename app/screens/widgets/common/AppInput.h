#pragma once

#include "theme/AppColors.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppTypographyWidget;
class KvTextController;
class QLineEdit;
class QPlainTextEdit;

struct AppInputOptions {
    bool autoFocus = false;
    double borderRadius = 12;
    bool bordered = false;
    KvTextController *controller = nullptr;
    double heightBox = 38;
    bool isMultiline = false;
    bool isReadOnly = false;
    QString label;
    QColor labelColor = AppColors::color(AppColors::text);
    double labelSize = 18;
    QFont::Weight labelWeight = QFont::Thin;
    // 100 or none: no limit; any other value limits the characters.
    std::optional<int> maxlength = 100;
    bool obscureText = false;
    std::function<void(const QString &)> onChanged;
    std::function<void()> onFieldSubmitted;
    double paddingBottom = 4;
    QString placeholder;
    QString size = QStringLiteral("lg");
    QWidget *suffixIcon = nullptr;
    Qt::Alignment textAlign = Qt::AlignLeft;
    double width = 0; // 0: the whole width of the window
};

// The text field of the forms: an optional caption above a white box holding
// a one-line or multi-line field.
class AppInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoLimit = 100;

    explicit AppInput(AppInputOptions options = {}, QWidget *parent = nullptr);

    const AppInputOptions &options() const { return m_options; }
    QString text() const;
    void setText(const QString &text);
    // The editing widget (a QLineEdit, or a QPlainTextEdit when multi-line).
    QWidget *field() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    AppTypographyWidget *caption() const { return m_caption; }
    QWidget *fieldBox() const { return m_box; }
    // The character limit in force, none when unlimited.
    std::optional<int> effectiveMaxLength() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void textEdited(const QString &text);

    AppInputOptions m_options;
    AppTypographyWidget *m_caption = nullptr;
    QWidget *m_box = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QPointer<KvTextController> m_controller;
    bool m_syncing = false;
    bool m_autoFocused = false;
};
